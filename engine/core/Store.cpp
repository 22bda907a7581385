// The key-value store: typed values in memory, one JSON file on disk replaced atomically.
#include "engine/core/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>
#include <vector>

#include "engine/core/FolderLock.h"
#include "engine/core/Log.h"
#include "engine/core/StoreWriter.h"
#include "engine/core/TempFile.h"

namespace engine {

namespace {

using json = nlohmann::json;

// A real store is under 2 KB; anything past this is not one, and is never read whole.
constexpr size_t kMaxFileBytes = 1 << 20;
// Damaged files set aside, newest kept; the oldest goes when one more would pass this.
constexpr size_t kDamagedCopiesKept = 5;

std::string errnoText(int err = errno) { return std::strerror(err); }

struct FileText {
    enum class Outcome { Missing, Read, Damaged, Unreadable } outcome;
    std::string text;    // when Read
    std::string reason;  // when Damaged or Unreadable
};

// Reads the store file if it is a regular file of a sane size; never follows a link, never
// waits on a FIFO, never reads a device.
FileText readStoreFile(const std::string& path) {
    using Outcome = FileText::Outcome;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return {Outcome::Missing, "", ""};
        if (err == ELOOP) return {Outcome::Damaged, "", "a link, not a regular file"};
        if (err == ENXIO) return {Outcome::Damaged, "", "not a regular file"};
        return {Outcome::Unreadable, "", errnoText(err)};
    }
    FileText result{Outcome::Read, "", ""};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result = {Outcome::Unreadable, "", errnoText()};
    } else if (!S_ISREG(st.st_mode)) {
        result = {Outcome::Damaged, "", "not a regular file"};
    } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        result = {Outcome::Damaged, "", "larger than 1 MB"};
    } else {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = {Outcome::Unreadable, "", errnoText()};
                break;
            }
            if (n == 0) break;
            result.text.append(buffer, static_cast<size_t>(n));
            if (result.text.size() > kMaxFileBytes) {  // it grew while being read
                result = {Outcome::Damaged, "", "larger than 1 MB"};
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

// The order of set-aside copies: by their time stamp, then by the number added within one second.
struct DamagedName {
    std::string stamp;
    long number = 0;
    std::string file;
    bool operator<(const DamagedName& o) const {
        return std::tie(stamp, number) < std::tie(o.stamp, o.number);
    }
};

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Renames `from` to `to` unless `to` exists.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};  // a file system without the flag: check, then rename
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// The copies of `path` set aside so far, oldest first.
std::vector<DamagedName> damagedCopies(const std::string& path) {
    const std::string folder = TempFile::folderOf(path);
    const std::string prefix = path.substr(path.find_last_of('/') + 1) + Store::kDamagedInfix;
    std::vector<DamagedName> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        DamagedName d{name.substr(prefix.size(), 15), 0, entry.path().string()};
        const std::string rest = name.substr(prefix.size() + d.stamp.size());
        if (d.stamp.size() != 15 || d.stamp[8] != '-') continue;
        if (!rest.empty()) {
            char* end = nullptr;
            d.number = std::strtol(rest.c_str() + 1, &end, 10);
            if (rest[0] != '-' || *end != '\0' || d.number <= 0) continue;
        }
        found.push_back(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Moves a damaged store aside under a time-stamped name, keeping the newest few copies. Returns
// what the log line should say about it.
std::string keepDamagedCopy(const std::string& path) {
    const std::string stamp = utcStamp();
    const std::string base = path + Store::kDamagedInfix + stamp;
    // Within one second, numbers go on from the highest copy of that second, so names keep the
    // order.
    long n = 0;
    for (const DamagedName& d : damagedCopies(path))
        if (d.stamp == stamp) n = std::max(n, d.number + 1);
    std::string aside = n ? base + "-" + std::to_string(n) : base;
    while (!renameNoReplace(path, aside)) {
        if (errno != EEXIST || n > 1000) return "cannot move it aside (" + errnoText() + ")";
        aside = base + "-" + std::to_string(++n);
    }
    std::string said = "kept as " + aside;
    const std::vector<DamagedName> copies = damagedCopies(path);
    for (size_t i = 0; i + kDamagedCopiesKept < copies.size(); ++i) {
        if (::unlink(copies[i].file.c_str()) == 0)
            said += ", the oldest copy " + copies[i].file + " removed";
    }
    return said;
}

// Temporaries of writers killed inside a flush. In a folder this process holds the lock of, no
// other writer can be at work, so every one left is dead.
void removeStaleTemporaries(const std::string& path) {
    const std::string prefix = std::filesystem::path(TempFile::prefixOf(path)).filename().string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(TempFile::folderOf(path), ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ::unlink(entry.path().c_str());
    }
}

}  // namespace

Store& Store::shared() {
    static Store instance;
    return instance;
}

Store::Store() : writer_(std::make_unique<StoreWriter>()) {}

Store::~Store() = default;

void Store::open(const std::string& dataDir) {
    writer_->drain();  // what the last folder was promised reaches it first
    values_.clear();
    readOnly_ = false;
    toldDetached_ = false;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        logError("store %s: cannot create the folder: %s", dataDir.c_str(), ec.message().c_str());
    path_ = (dataDir.empty() ? std::string(".") : dataDir) + "/store.json";
    if (FolderLock::heldByThisProcess(dataDir)) removeStaleTemporaries(path_);

    const FileText file = readStoreFile(path_);
    using Outcome = FileText::Outcome;
    if (file.outcome == Outcome::Missing) return;  // first start: defaults
    if (file.outcome == Outcome::Unreadable) {
        // Not the file's fault (permissions, a failing disk): keep it untouched and write nothing.
        readOnly_ = true;
        logError("store %s: cannot read it (%s); playing without saving, the file is left as it is",
                 path_.c_str(), file.reason.c_str());
        return;
    }
    if (file.outcome == Outcome::Read && parse(file.text, values_)) return;
    values_.clear();
    const std::string reason = file.outcome == Outcome::Read
                                   ? "not a JSON object of numbers, booleans and texts"
                                   : file.reason;
    logWarning("store %s: %s; %s, starting from defaults", path_.c_str(), reason.c_str(),
               keepDamagedCopy(path_).c_str());
}

void Store::resetInMemory() {
    writer_->drain();
    values_.clear();
    path_.clear();
    readOnly_ = false;
}

int32_t Store::getInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

bool Store::getBool(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<bool>(&it->second);
    return v ? *v : def;
}

std::string Store::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void Store::setInt(const std::string& key, int32_t v) { values_[key] = v; }
void Store::setBool(const std::string& key, bool v) { values_[key] = v; }
void Store::setString(const std::string& key, const std::string& v) { values_[key] = v; }
bool Store::has(const std::string& key) const { return values_.count(key) != 0; }

bool Store::flush() {
    if (openGroups_ > 0) {
        flushDue_ = true;
        return true;
    }
    if (readOnly_) return false;  // the file could not be read: it is kept as it is
    if (path_.empty()) {
        if (!toldDetached_) logError("store flush failed: no data folder is open");
        toldDetached_ = true;
        return false;
    }
    // The snapshot is taken here, between two frames; the disk is the writer thread's business.
    writer_->submit(path_, serialize(values_), ++flushes_);
    return true;
}

bool Store::waitForWrites() { return writer_->drain(); }

uint64_t Store::writtenFlushes() const { return writer_->writtenGeneration(); }

void Store::setDisk(StoreWriter::Disk disk) {
    writer_->drain();
    writer_ = std::make_unique<StoreWriter>(std::move(disk));
}

Store::FlushGroup::FlushGroup(Store& store) : store_(store) { ++store_.openGroups_; }

Store::FlushGroup::~FlushGroup() {
    if (--store_.openGroups_ > 0 || !store_.flushDue_) return;
    store_.flushDue_ = false;
    store_.flush();
}

bool Store::parse(const std::string& text, std::map<std::string, Value>& out) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    std::map<std::string, Value> values;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const json& v = it.value();
        if (v.is_boolean()) {
            values[it.key()] = v.get<bool>();
        } else if (v.is_string()) {
            values[it.key()] = v.get<std::string>();
        } else if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
            values[it.key()] = static_cast<int32_t>(u);
        } else if (v.is_number_integer()) {
            const auto i = v.get<int64_t>();
            if (i < std::numeric_limits<int32_t>::min() ||
                i > std::numeric_limits<int32_t>::max()) {
                return false;
            }
            values[it.key()] = static_cast<int32_t>(i);
        } else {
            return false;
        }
    }
    out = std::move(values);
    return true;
}

std::string Store::serialize(const std::map<std::string, Value>& values) {
    json doc = json::object();
    for (const auto& entry : values) {
        // Not a structured binding: clang 14 cannot capture one in a lambda.
        std::visit([&](const auto& v) { doc[entry.first] = v; }, entry.second);
    }
    // Text that is not valid UTF-8 is written with replacement characters rather than failing.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace engine
