// Runs the real lantilo-timeservice for a test.
#include "time_service_helpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

// Starts the service as a child process, learns its port from the first line it prints, and ends
// it with a signal; the rawclient functions reach it by plain TCP. The constructor gives the child
// a pipe as standard output and blocks until a line or the end of output arrives, so a caller can
// connect as soon as started() is true. A process is reaped once, by stop() or the destructor, and
// pid_ turns to -1 afterwards. connectTo() hands its socket to the caller to close, while
// exchange() closes its own.
extern char** environ;

namespace {

// Returns the child's pid, or -1 when it could not be started. A negative stdoutFd leaves standard
// output shared with the test, but a negative stderrFd sends standard error to /dev/null.
pid_t spawnService(const std::vector<std::string>& arguments, int stdoutFd, int stderrFd = -1) {
    std::vector<std::string> args{LANTILO_TIMESERVICE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not change or go away before
    // posix_spawn has returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child and reaps it. A failed wait and an end by signal both give -1, which no
// normal exit status can be.
int exitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TimeServiceProcess::TimeServiceProcess(const std::vector<std::string>& options, const std::string& logFile) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    std::vector<std::string> arguments{"--port", "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const int logFd = logFile.empty() ? -1 : open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_ = spawnService(arguments, pipeFds[1], logFd);
    if (logFd >= 0) close(logFd);
    // The parent's copy of the write end must go before the read loop. Otherwise a service that
    // exits without printing a line would never produce an end of file, and the loop would block
    // for ever.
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
    // Once reaped, the pid may be given to another process, so a later stop() or the destructor
    // must not signal it.
    pid_ = -1;
    return status;
}

int TimeServiceProcess::runToExit(const std::vector<std::string>& arguments, std::string* errorOutput) {
    int devNull = open("/dev/null", O_WRONLY);
    char errorFile[] = "/tmp/lantilo-timeservice-stderr-XXXXXX";
    const int errorFd = errorOutput ? mkstemp(errorFile) : -1;
    pid_t pid = spawnService(arguments, devNull, errorFd);
    close(devNull);
    const int status = pid > 0 ? exitStatus(pid) : -1;
    if (errorFd >= 0) {
        errorOutput->clear();
        char buffer[4096];
        ssize_t n = 0;
        // The child wrote through a duplicate of this descriptor, and duplicates share one file
        // offset. It now stands at the end, so without the rewind nothing would be read.
        lseek(errorFd, 0, SEEK_SET);
        while ((n = read(errorFd, buffer, sizeof buffer)) > 0) errorOutput->append(buffer, static_cast<size_t>(n));
        close(errorFd);
        unlink(errorFile);
    }
    return status;
}

namespace rawclient {

int connectTo(int port) {
    // SOCK_CLOEXEC keeps this socket out of services spawned later; a copy held there would keep
    // the connection open after close() here.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

std::string exchange(int port, const std::string& request, double patience) {
    const int fd = connectTo(port);
    if (fd < 0) return "";
    std::string answer;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < giveUp) {
            pollfd p{fd, POLLIN, 0};
            // Waking every 100 ms lets the loop check the deadline even when the service sends
            // nothing.
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return answer;
}

bool closedByService(int fd, double patience) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    char buffer[512];
    do {
        pollfd p{fd, POLLIN, 0};
        // The end of the stream makes the socket readable and recv return 0; a reset gives an
        // error and counts as closed too. Bytes that did arrive are thrown away and the loop looks
        // again. The test at the bottom of the loop gives a patience of 0 its one look.
        if (poll(&p, 1, patience > 0 ? 50 : 0) > 0 && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}

bool allowOpenFiles(int wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= static_cast<rlim_t>(wanted)) return true;
    if (limit.rlim_max < static_cast<rlim_t>(wanted)) return false;
    limit.rlim_cur = static_cast<rlim_t>(wanted);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace rawclient
