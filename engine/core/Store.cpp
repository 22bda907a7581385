// The key-value store: typed values in memory, one JSON file on disk replaced atomically.
#include "engine/core/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

using json = nlohmann::json;

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes `data` to `path` so that a crash at any moment leaves the old file or the new one.
bool replaceFile(const std::string& path, const std::string& data, std::string& reason) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = "cannot create " + tmp + ": " + errnoText();
        return false;
    }
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        reason = "cannot write " + tmp + ": " + errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        reason = "cannot close " + tmp + ": " + errnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        reason = "cannot rename " + tmp + ": " + errnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

Store& Store::shared() {
    static Store instance;
    return instance;
}

void Store::open(const std::string& dataDir) {
    values_.clear();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) logError("store %s: cannot create the folder: %s", dataDir.c_str(), ec.message().c_str());
    path_ = (dataDir.empty() ? std::string(".") : dataDir) + "/store.json";

    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return;  // first start: defaults
    }
    std::string reason;
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (!in.bad() && parse(text.str(), values_)) return;
        reason = in.bad() ? "unreadable" : "not a JSON object of numbers, booleans and texts";
    } else {
        reason = "unreadable: " + errnoText();
    }
    values_.clear();
    const std::string aside = path_ + ".damaged";
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        logWarning("store %s: %s; moved to %s, starting from defaults", path_.c_str(), reason.c_str(),
            aside.c_str());
    } else {
        logWarning("store %s: %s; cannot move it aside (%s), starting from defaults", path_.c_str(),
            reason.c_str(), errnoText().c_str());
    }
}

void Store::resetInMemory() {
    values_.clear();
    path_.clear();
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
    std::string reason = "no data folder is open";
    if (path_.empty() || !replaceFile(path_, serialize(values_), reason)) {
        // A full disk fails every flush the same way: say it once, and again when it changes.
        if (reason != lastFailure_) logError("store flush failed: %s", reason.c_str());
        lastFailure_ = reason;
        return false;
    }
    if (!lastFailure_.empty()) logWarning("store flush works again");
    lastFailure_.clear();
    ++flushes_;
    return true;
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
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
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
