// The persistent key-value store: typed reads with defaults, typed writes, atomic flushes to one
// JSON file, written on a thread of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/StoreWriter.h"

namespace engine {

class Store {
public:
    using Value = std::variant<int32_t, bool, std::string>;

    static Store& shared();

    Store();
    // Waits for the last writes.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Where a damaged store is set aside: store.json.damaged-YYYYMMDD-HHMMSS (UTC), with -N added
    // for more than one in a second.
    static constexpr const char* kDamagedInfix = ".damaged-";

    // Opens DATA_DIR/store.json (creating the folder). A missing file means defaults. A damaged
    // one (not a regular file, over 1 MB, not a store) is set aside under a time-stamped name, the
    // newest few kept, with one log line, and the store starts empty. One that cannot be read
    // (permissions, a disk error) is left alone: one log line, and no flush writes anything.
    // When this process holds the folder's FolderLock, temporaries left by killed runs are removed.
    // Writes still due to an earlier folder are finished first.
    void open(const std::string& dataDir);
    // Finishes the writes still due, forgets everything and detaches from any file (tests).
    void resetInMemory();
    const std::string& path() const { return path_; }

    int32_t getInt(const std::string& key, int32_t def) const;
    bool getBool(const std::string& key, bool def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    void setInt(const std::string& key, int32_t v);
    void setBool(const std::string& key, bool v);
    void setString(const std::string& key, const std::string& v);
    bool has(const std::string& key) const;

    // Takes a snapshot of every value and hands it to the writer thread, which replaces the file
    // atomically (temporary file, fsync, rename, fsync of the folder) while play goes on; a
    // snapshot still waiting when a newer one comes is dropped for it. A failed write leaves the
    // old file untouched and is reported in one log line; the values stay in memory for the next
    // flush. False when nothing can be written: no data folder is open, or the file could not be
    // read at open. Inside a FlushGroup it only notes that a flush is due and returns true.
    bool flush();
    // Blocks until every flush asked for is on disk or has failed; true when the file holds the
    // last one. The program calls it before it ends; tests call it before they read the file.
    bool waitForWrites();
    // The flushCount() of the newest snapshot known to be on disk: a crash now keeps at least it.
    uint64_t writtenFlushes() const;
    // Replaces the disk calls of later writes (tests: a slow or failing disk).
    void setDisk(StoreWriter::Disk disk);

    // While a group lives, flushes wait; when the outermost group ends, one flush writes them all
    // (if any was asked for). Writes that belong together, such as every write of one move, thus
    // reach the file together: a crash leaves all of them or none.
    class FlushGroup {
    public:
        explicit FlushGroup(Store& store = Store::shared());
        ~FlushGroup();
        FlushGroup(const FlushGroup&) = delete;
        FlushGroup& operator=(const FlushGroup&) = delete;

    private:
        Store& store_;
    };

    // Parses store text; false when it is not a JSON object of ints, bools and strings.
    static bool parse(const std::string& text, std::map<std::string, Value>& out);
    static std::string serialize(const std::map<std::string, Value>& values);

    const std::map<std::string, Value>& values() const { return values_; }
    // Snapshots handed to the writer so far.
    uint64_t flushCount() const { return flushes_; }

private:
    std::map<std::string, Value> values_;
    std::string path_;
    uint64_t flushes_ = 0;
    int openGroups_ = 0;
    bool flushDue_ = false;
    bool readOnly_ = false;      // the file could not be read: it is kept, never written
    bool toldDetached_ = false;  // a flush without a folder was logged
    std::unique_ptr<StoreWriter> writer_;
};

}  // namespace engine
