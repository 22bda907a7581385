// Runs the real lantilo-timeservice for a test.
#include "time_service_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

pid_t spawnService(const std::vector<std::string>& arguments, int stdoutFd) {
    std::vector<std::string> args{LANTILO_TIMESERVICE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TimeServiceProcess::TimeServiceProcess(const std::vector<std::string>& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    std::vector<std::string> arguments{"--port", "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    pid_ = spawnService(arguments, pipeFds[1]);
    close(pipeFds[1]);
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
    close(pipeFds[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (firstLine_.rfind(prefix, 0) == 0) port_ = std::atoi(firstLine_.c_str() + prefix.size());
}

TimeServiceProcess::~TimeServiceProcess() {
    if (pid_ > 0) stop(SIGKILL);
}

std::string TimeServiceProcess::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

int TimeServiceProcess::stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = exitStatus(pid_);
    pid_ = -1;
    return status;
}

int TimeServiceProcess::runToExit(const std::vector<std::string>& arguments) {
    int devNull = open("/dev/null", O_WRONLY);
    pid_t pid = spawnService(arguments, devNull);
    close(devNull);
    return pid > 0 ? exitStatus(pid) : -1;
}
