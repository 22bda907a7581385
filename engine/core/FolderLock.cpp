// The data folder lock: flock on a regular file inside the folder, plus a list of the folders this
// process holds so the store knows when leftovers of earlier runs are its own to clear.
#include "engine/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

std::mutex g_heldMutex;
std::vector<FolderId> g_held;

bool folderId(const std::string& dataDir, FolderId& id) {
    struct stat st {};
    if (::stat(dataDir.empty() ? "." : dataDir.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

}  // namespace

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::acquire(const std::string& dataDir) {
    release();
    error_.clear();
    const std::string folder = dataDir.empty() ? std::string(".") : dataDir;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    FolderId id;
    if (!folderId(folder, id)) return fail(Result::Unavailable, std::strerror(errno));

    const std::string path = folder + "/" + kFileName;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    // A folder the game may not write can still be locked through a lock file already there.
    if (fd_ < 0 && (errno == EROFS || errno == EACCES))
        fd_ = ::open(path.c_str(), O_RDONLY | flags);
    if (fd_ < 0)
        return fail(Result::Unavailable, std::string(kFileName) + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(Result::Unavailable, std::string(kFileName) + " is not a regular file");
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return fail(Result::Busy, "another process holds it");
        return fail(Result::Unavailable, std::string(kFileName) + ": " + std::strerror(errno));
    }
    device_ = id.first;
    inode_ = id.second;
    std::lock_guard<std::mutex> lock(g_heldMutex);
    g_held.push_back(id);
    return Result::Held;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    if (inode_ != 0) {
        std::lock_guard<std::mutex> lock(g_heldMutex);
        auto it = std::find(g_held.begin(), g_held.end(), FolderId{device_, inode_});
        if (it != g_held.end()) g_held.erase(it);
    }
    ::close(fd_);  // closing the only descriptor of the open file lets the lock go
    fd_ = -1;
    device_ = 0;
    inode_ = 0;
}

bool FolderLock::heldByThisProcess(const std::string& dataDir) {
    FolderId id;
    if (!folderId(dataDir, id)) return false;
    std::lock_guard<std::mutex> lock(g_heldMutex);
    return std::find(g_held.begin(), g_held.end(), id) != g_held.end();
}

FolderLock::Result FolderLock::fail(Result result, const std::string& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    error_ = why;
    return result;
}

}  // namespace engine
