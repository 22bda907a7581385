// Plays game indices 0..games-1 in forked worker processes (the engine is one per process) and
// gathers the results over pipes, ordered by game index whatever the number of workers.
#include "tools/sim/WorkerPool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;  // bytes after the last complete line
};

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void workerMain(int fd, int first, int step, int games, const WorkerPool::PlayGame& play) {
    for (int index = first; index < games; index += step)
        if (!writeAll(fd, play(index).encode() + "\n")) ::_exit(3);
    ::close(fd);
    ::_exit(0);
}

// Takes the complete lines out of `pending` into results; false on a line that is not a result
// of this run or a game sent twice.
bool takeLines(std::string& pending, std::vector<GameResult>& results, std::vector<bool>& seen, int& done,
               std::string& error) {
    size_t start = 0;
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = pending.substr(start, nl - start);
        auto result = GameResult::parse(line);
        if (!result || result->index >= static_cast<int>(results.size()) || seen[result->index]) {
            error = "a worker sent an unusable result: \"" + line.substr(0, 80) + "\"";
            return false;
        }
        seen[result->index] = true;
        results[result->index] = std::move(*result);
        ++done;
    }
    pending.erase(0, start);
    return true;
}

}  // namespace

bool WorkerPool::run(int games, int workers, const PlayGame& play, const Progress& progress,
                     std::vector<GameResult>& results, std::string& error) {
    results.assign(static_cast<size_t>(games), GameResult{});
    if (workers <= 1) {
        for (int index = 0; index < games; ++index) {
            results[index] = play(index);
            if (progress) progress(index + 1, games);
        }
        return true;
    }

    std::fflush(nullptr);  // nothing buffered may be written twice by the children
    std::vector<Worker> pool;
    for (int w = 0; w < workers && w < games; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            for (const Worker& other : pool) ::close(other.fd);
            workerMain(fds[1], w, workers, games, play);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            error = std::string("cannot start a worker: ") + std::strerror(errno);
            break;
        }
        pool.push_back({pid, fds[0], {}});
    }

    std::vector<bool> seen(static_cast<size_t>(games), false);
    int done = 0;
    size_t open = pool.size();
    char buffer[65536];
    while (open > 0 && error.empty()) {
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : pool)
            if (w.fd >= 0) {
                fds.push_back({w.fd, POLLIN, 0});
                owners.push_back(&w);
            }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot wait for the workers: ") + std::strerror(errno);
            break;
        }
        for (size_t i = 0; i < fds.size() && error.empty(); ++i) {
            if (fds[i].revents == 0) continue;
            Worker& w = *owners[i];
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                --open;
                continue;
            }
            w.pending.append(buffer, static_cast<size_t>(n));
            const int before = done;
            if (!takeLines(w.pending, results, seen, done, error)) break;
            if (progress && done != before) progress(done, games);
        }
    }

    for (Worker& w : pool) {
        if (w.fd >= 0) ::close(w.fd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            error = WIFSIGNALED(status) ? "a worker was killed by signal " + std::to_string(WTERMSIG(status))
                                        : "a worker failed with status " + std::to_string(WEXITSTATUS(status));
    }
    if (error.empty() && done != games)
        error = "the workers sent " + std::to_string(done) + " of " + std::to_string(games) + " games";
    return error.empty();
}

}  // namespace sim
