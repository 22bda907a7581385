// The persistent key-value store: typed reads with defaults, typed writes, atomic flush to one
// JSON file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Store {
public:
    using Value = std::variant<int32_t, bool, std::string>;

    static Store& shared();

    // Where a damaged store is set aside: store.json.damaged-YYYYMMDD-HHMMSS (UTC), with -N added
    // for more than one in a second.
    static constexpr const char* kDamagedInfix = ".damaged-";

    // Opens DATA_DIR/store.json (creating the folder). A missing file means defaults. A damaged
    // one (not a regular file, over 1 MB, not a store) is set aside under a time-stamped name, the
    // newest few kept, with one log line, and the store starts empty. One that cannot be read
    // (permissions, a disk error) is left alone: one log line, and no flush writes anything.
    // When this process holds the folder's FolderLock, temporaries left by killed runs are removed.
    void open(const std::string& dataDir);
    // Forgets everything and detaches from any file (tests).
    void resetInMemory();
    const std::string& path() const { return path_; }

    int32_t getInt(const std::string& key, int32_t def) const;
    bool getBool(const std::string& key, bool def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    void setInt(const std::string& key, int32_t v);
    void setBool(const std::string& key, bool v);
    void setString(const std::string& key, const std::string& v);
    bool has(const std::string& key) const;

    // Writes every value: temporary file, fsync, rename over the old file, fsync of the folder.
    // On failure the old file stays untouched, one log line reports it, and the values stay in
    // memory for the next flush. Returns whether the file now holds the values (never when the
    // file could not be read at open). Inside a FlushGroup it only notes that a flush is due and
    // returns true.
    bool flush();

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
    uint64_t flushCount() const { return flushes_; }

private:
    std::map<std::string, Value> values_;
    std::string path_;
    uint64_t flushes_ = 0;
    std::string lastFailure_;  // reason of the last failed flush, empty after a good one
    int openGroups_ = 0;
    bool flushDue_ = false;
    bool readOnly_ = false;  // the file could not be read: it is kept, never written
};

}  // namespace engine
