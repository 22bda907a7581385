// Asset lookup through search folders, and picture and text sizes from the installed providers.
#include "engine/core/Resources.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {

// stat follows links, so a link to a regular file counts, while a folder or a dangling link does
// not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Width estimate when no font is at hand: narrow Latin, square CJK.
Size estimateText(const std::string& utf8, float fontSize) {
    float width = 0.f;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length, so each character is counted once: an ASCII
        // letter and a CJK character at size 20 make 12 + 20 = 32. Accented Latin counts as a full
        // square too.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += len == 1 ? 0.6f * fontSize : fontSize;
        i += len;
    }
    return {width, fontSize};
}

}  // namespace

Resources& Resources::shared() {
    static Resources instance;
    return instance;
}

void Resources::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_ = std::move(paths);
    std::lock_guard<std::mutex> lock(foundMutex_);
    // Remembered paths came from the old folders and could hide a file of the same name in the new
    // ones.
    found_.clear();
}

std::string Resources::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    {
        std::lock_guard<std::mutex> lock(foundMutex_);
        if (auto it = found_.find(name); it != found_.end()) return it->second;
    }
    // The disk is checked without holding the lock, so two threads may find the same name at once;
    // emplace then keeps the first entry.
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir.empty() ? name : dir + "/" + name;
        if (!isRegularFile(candidate)) continue;
        std::lock_guard<std::mutex> lock(foundMutex_);
        found_.emplace(name, candidate);
        return candidate;
    }
    return {};
}

std::optional<std::string> Resources::readFile(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file sets the fail bit on out, not on in, so it gives an empty string rather than
    // nullopt.
    if (in.bad()) return std::nullopt;
    return out.str();
}

Size Resources::imageSize(const std::string& name) {
    // With no provider installed the size is (0, 0) and nothing is logged.
    if (!imageInfo_) return {};
    std::string path = fullPath(name);
    if (path.empty()) path = name;  // let the provider decide (fixed test providers need no file)
    auto size = imageInfo_->imageSize(path);
    if (!size) {
        logError("image %s: cannot be read", name.c_str());
        return {};
    }
    return *size;
}

Size Resources::textSize(const std::string& utf8, const std::string& fontName, float fontSize) {
    // The estimate ignores the font name and is one line high.
    if (!textMetrics_) return estimateText(utf8, fontSize);
    std::string path = fullPath(fontName);
    if (path.empty()) path = fontName;
    return textMetrics_->measure(utf8, path, fontSize);
}

}  // namespace engine
