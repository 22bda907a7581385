// Holds a data folder for this process: an exclusive flock on DATA_DIR/store.lock, released when
// the object goes or the process ends, however it ends. Two copies of the game on one folder would
// overwrite each other's progress; the second one finds the folder taken.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

class FolderLock {
public:
    static constexpr const char* kFileName = "store.lock";

    enum class Result {
        Held,         // this process has the folder
        Busy,         // another process holds it
        Unavailable,  // no lock can be taken (a read-only folder, a planted link): nothing is held
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder, creating it if need be; a lock held before is let go first. error() says
    // why when the result is not Held.
    Result acquire(const std::string& dataDir);
    void release();
    const std::string& error() const { return error_; }

    // Whether a FolderLock of this process holds that folder (by identity, however it is spelt).
    static bool heldByThisProcess(const std::string& dataDir);

private:
    Result fail(Result result, const std::string& why);

    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string error_;
};

}  // namespace engine
