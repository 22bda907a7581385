// The store's writer thread: one snapshot slot, atomic replacement of the file, failures logged
// once per reason.
#include "engine/core/StoreWriter.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/TempFile.h"

namespace engine {

StoreWriter::Disk StoreWriter::Disk::real() {
    return {[](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
            [](int fd) { return ::fsync(fd); }};
}

StoreWriter::StoreWriter(Disk disk) : disk_(std::move(disk)) {}

StoreWriter::~StoreWriter() {
    drain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StoreWriter::submit(const std::string& path, std::string text, uint64_t generation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = Snapshot{path, std::move(text), generation};
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool StoreWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
    return lastOk_;
}

uint64_t StoreWriter::writtenGeneration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

void StoreWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping, and nothing left to write
        const Snapshot snapshot = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        lock.unlock();
        std::string reason;
        const bool ok = write(snapshot, reason);
        report(ok, reason);
        lock.lock();
        writing_ = false;
        lastOk_ = ok;
        if (ok) written_ = snapshot.generation;
        if (!waiting_) idle_.notify_all();
    }
}

// A crash at any moment leaves the old file or the new one.
bool StoreWriter::write(const Snapshot& snapshot, std::string& reason) {
    TempFile tmp;
    if (!tmp.create(snapshot.path, 0600)) {
        reason = tmp.error();
        return false;
    }
    if (!tmp.write(snapshot.text, disk_.write)) {
        reason = tmp.error();
        return false;
    }
    if (disk_.fsync(tmp.fd()) != 0) {
        const int err = errno;
        reason = "cannot write " + snapshot.path + ": " + std::strerror(err);
        return false;
    }
    if (!tmp.replaceTarget()) {
        reason = tmp.error();
        return false;
    }
    TempFile::syncFolderOf(snapshot.path);  // the rename is durable only once the folder is synced
    return true;
}

// A full disk fails every write the same way: it is said once, and again when it changes.
void StoreWriter::report(bool ok, const std::string& reason) {
    if (!ok && reason != lastFailure_) logError("store flush failed: %s", reason.c_str());
    if (ok && !lastFailure_.empty()) logWarning("store flush works again");
    lastFailure_ = ok ? std::string() : reason;
}

}  // namespace engine
