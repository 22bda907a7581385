// Writes store snapshots to disk on a thread of its own, so no frame waits for the disk. A snapshot
// still waiting when a newer one comes is dropped for it (the newest wins); each write replaces the
// file atomically: temporary, fsync, rename, fsync of the folder.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/TempFile.h"

namespace engine {

class StoreWriter {
public:
    // The calls a write makes that wait for the disk; tests make them slow or failing.
    struct Disk {
        TempFile::WriteCall write;
        std::function<int(int fd)> fsync;
        static Disk real();
    };

    explicit StoreWriter(Disk disk = Disk::real());
    // Writes what is still waiting, then stops.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Queues `text` to become the file at `path`; `generation` names it for writtenGeneration().
    void submit(const std::string& path, std::string text, uint64_t generation);
    // Blocks until every snapshot submitted is written or has failed. True when the last write
    // succeeded, so the file holds the newest snapshot.
    bool drain();
    // The generation of the newest snapshot known to be on disk (0 before the first).
    uint64_t writtenGeneration() const;

private:
    struct Snapshot {
        std::string path;
        std::string text;
        uint64_t generation = 0;
    };

    void run();
    bool write(const Snapshot& snapshot, std::string& reason);
    void report(bool ok, const std::string& reason);

    Disk disk_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a snapshot is waiting, or the writer must stop
    std::condition_variable idle_;  // nothing waits and nothing is being written
    std::optional<Snapshot> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    bool lastOk_ = true;
    uint64_t written_ = 0;
    std::string lastFailure_;  // reason of the last failed write, empty after a good one
    std::thread thread_;       // started by the first snapshot
};

}  // namespace engine
