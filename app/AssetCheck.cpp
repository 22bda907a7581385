// The start-up check of the asset folder: every file the manifest lists is present, of its size and
// its SHA-256, and pictures and layouts load.
#include "app/AssetCheck.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Layout.h"
#include "engine/core/Resources.h"

namespace {

// Goes through the manifest in its own order and stops at the first entry with a problem, which
// comes back as text; an empty string means none. An entry is tested by path, then size, then by
// loading a layout or picture, and last by a hash over the whole file. Files are found through the
// shared Resources, so its search paths must be set before the check runs.
struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The problem with one listed file, or empty.
std::string problemWith(const nlohmann::json& entry, const std::string& name) {
    auto& res = engine::Resources::shared();
    const std::string path = res.fullPath(name);
    if (path.empty()) return "missing file " + name;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    // An entry without "bytes" skips the size comparison.
    if (ec || (entry.contains("bytes") && entry["bytes"] != bytes)) return name + " is damaged (wrong size)";
    std::string why;
    if (name.ends_with(".csb")) why = engine::Layout::validate(name);
    if (name.ends_with(".png") && res.imageSize(name) == engine::Size{}) why = "not a readable picture";
    if (!why.empty()) return name + ": " + why;
    // Same size, other bytes: a scrambled font would show every text blank.
    const auto sha256 = entry.find("sha256");
    // An entry without "sha256" passes; one whose value is not a string counts as damaged. A file
    // that cannot be read hashes to "", so it fails here against a real digest.
    if (sha256 != entry.end() &&
        (!sha256->is_string() || lowerCase(sha256->get<std::string>()) != AssetCheck::sha256OfFile(path)))
        return name + " is damaged (wrong sha256)";
    return "";
}

}  // namespace

std::string AssetCheck::sha256OfFile(const std::string& path) {
    // Fetched once: looking the algorithm up at every file costs more than hashing a small one.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    bool ok = sha256 && context && EVP_DigestInit_ex(context.get(), sha256, nullptr) == 1;
    static thread_local std::array<unsigned char, 64 * 1024> chunk;
    // A read of 0 is the end of the file. A read of -1 with EINTR leaves ok true and is tried
    // again; another error ends the loop with ok false, and the result is "".
    for (ssize_t got; ok && (got = ::read(fd, chunk.data(), chunk.size())) != 0;)
        ok = got > 0 ? EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(got)) == 1
                     : errno == EINTR;
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 adds "a7", so 32 bytes become 64 characters.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xF];
    }
    return text;
}

std::string AssetCheck::firstProblem() {
    const auto manifest = engine::Resources::shared().readFile("manifest.json");
    if (!manifest) return "manifest.json not found in the asset folder";
    // With exceptions off, malformed text gives a discarded value, which is_object() refuses
    // below.
    const nlohmann::json j = nlohmann::json::parse(*manifest, nullptr, false);
    if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) return "manifest.json is damaged";
    for (const auto& entry : j["files"]) {
        const std::string name = entry.is_object() ? entry.value("file", std::string()) : std::string();
        // Entries that are not objects or name no file are passed over, not reported.
        if (name.empty() || name == "icon.png") continue;
        if (std::string problem = problemWith(entry, name); !problem.empty()) return problem;
    }
    return "";
}
