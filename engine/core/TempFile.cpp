// Temporary files beside their target: exclusive creation under a random name, rename over a
// regular file only.
#include "engine/core/TempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace engine {

namespace {

// Builds a new file next to its target and swaps it in by rename. create() has to come first, then
// write(), then replaceTarget(); a caller that wants the data durable syncs fd() before the last
// step. fd_ and path_ record what is still owned: discard() closes and unlinks whatever they hold,
// so clearing them is what hands a resource over.
constexpr int kNameAttempts = 32;
constexpr int kRandomChars = 6;

std::string randomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    // sizeof counts the closing zero byte, so the last usable index is two less: 62 characters
    // make 63 bytes and the range 0 to 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kChars) - 2);
    std::string suffix;
    for (int i = 0; i < kRandomChars; ++i) suffix += kChars[pick(random)];
    return suffix;
}

}  // namespace

TempFile::~TempFile() { discard(); }

std::string TempFile::prefixOf(const std::string& target) { return target + ".tmp-"; }

// "a/b/c.txt" gives "a/b", "/c.txt" gives "/", and a bare "c.txt" gives ".".
std::string TempFile::folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void TempFile::syncFolderOf(const std::string& path) {
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

bool TempFile::create(const std::string& target, mode_t mode) {
    discard();
    target_ = target;
    error_.clear();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = prefixOf(target) + randomSuffix();
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            path_ = name;
            return true;
        }
        // Only a name already taken is worth another draw; other errors end the attempt at once.
        if (errno != EEXIST) return fail("cannot create a temporary file beside ");
    }
    return fail("cannot create a temporary file beside ");
}

bool TempFile::write(const std::string& data, const WriteCall& writeCall) {
    for (size_t done = 0; done < data.size();) {
        const ssize_t n = writeCall(fd_, data.data() + done, data.size() - done);
        // Interrupted before a byte was written: try again from the same offset.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            error_ = "cannot write " + target_ + ": " + std::strerror(err);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool TempFile::replaceTarget() {
    if (fd_ < 0) {
        errno = EBADF;
        return fail("cannot rename the new file into place at ");
    }
    const int closed = ::close(fd_);
    // Forgotten even when close() failed, so that discard() cannot close the number a second time,
    // when another thread may already have it.
    fd_ = -1;
    if (closed != 0) return fail("cannot close the new ");
    struct stat st {};
    // lstat looks at a link itself, so a link at the target is refused too. An absent target fails
    // the call and goes on to the rename.
    if (::lstat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error_ = "cannot replace " + target_ + ": it is not a regular file";
        discard();
        return false;
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0)
        return fail("cannot rename the new file into place at ");
    path_.clear();  // it is the target now
    return true;
}

bool TempFile::fail(const std::string& what) {
    // Saved first, because building the text and discard() can change errno.
    const int err = errno;
    error_ = what + target_ + ": " + std::strerror(err);
    discard();
    return false;
}

void TempFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace engine
