// A new file written beside its target under a unique name, then renamed over it: a reader sees the
// old file or the whole new one. Nothing is created through a link or written over anything but a
// regular file.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace engine {

class TempFile {
public:
    TempFile() = default;
    // Closes the file and removes it unless it has been renamed over its target.
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates TARGET.tmp-XXXXXX exclusively (a name that exists, link or not, is never opened),
    // with `mode` less the umask. False with error() set. Errors name the target, not the random
    // name, so the same fault reads the same every time.
    bool create(const std::string& target, mode_t mode);
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    using WriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;
    // Writes all of `data` (through `writeCall`, which tests may slow or fail). False with error().
    bool write(const std::string& data, const WriteCall& writeCall = ::write);
    // Closes the file and renames it over the target, which must be absent or a regular file. False
    // with error() set; the temporary is then removed and the target left as it was.
    bool replaceTarget();
    const std::string& error() const { return error_; }

    // The start of every temporary name of `target`: what a killed writer may leave behind.
    static std::string prefixOf(const std::string& target);
    static std::string folderOf(const std::string& path);
    // Makes a rename in the folder of `path` durable.
    static void syncFolderOf(const std::string& path);

private:
    // Sets error() to `what`, the target and the reason errno gives, and removes the temporary.
    bool fail(const std::string& what);
    void discard();

    int fd_ = -1;
    std::string target_;
    std::string path_;
    std::string error_;
};

}  // namespace engine
