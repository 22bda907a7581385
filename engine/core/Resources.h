// Where asset files are found, and what the engine needs to know of them before drawing:
// picture sizes and text metrics, supplied by the backend (or fixed by a test).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

// Answers the pixel size of a picture file (already resolved to a full path).
class ImageInfo {
public:
    virtual ~ImageInfo() = default;
    virtual std::optional<Size> imageSize(const std::string& fullPath) = 0;
};

// Answers the size of a single-line text drawn with a font file at a size.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual Size measure(const std::string& utf8, const std::string& fontFullPath, float fontSize) = 0;
};

class Resources {
public:
    static Resources& shared();

    // Search folders, tried in order; a relative asset name is looked up in each.
    void setSearchPaths(std::vector<std::string> paths);
    // A later folder: files found already stay where they were found.
    void addSearchPath(const std::string& path) { searchPaths_.push_back(path); }
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // Full path of an existing file, or empty when no search folder holds it. A file found is
    // remembered until the search folders change (the asset folders stay as they are while the
    // game runs: a sprite made costs no look-up on disk); one not found is looked for each time.
    std::string fullPath(const std::string& name) const;
    // Whole file contents, or nullopt.
    std::optional<std::string> readFile(const std::string& name) const;

    // Told the name of every picture a node is given, so a renderer can start decoding it before
    // it is drawn (main thread only; null: nobody is told).
    void setPictureListener(std::function<void(const std::string&)> listener) {
        pictureListener_ = std::move(listener);
    }
    void pictureWanted(const std::string& name) const {
        if (pictureListener_ && !name.empty()) pictureListener_(name);
    }

    void setImageInfo(std::shared_ptr<ImageInfo> info) { imageInfo_ = std::move(info); }
    void setTextMetrics(std::shared_ptr<TextMetrics> metrics) { textMetrics_ = std::move(metrics); }
    // Size of a picture by asset name; (0, 0) with one log line when it cannot be read.
    Size imageSize(const std::string& name);
    Size textSize(const std::string& utf8, const std::string& fontName, float fontSize);

private:
    std::vector<std::string> searchPaths_;
    mutable std::mutex foundMutex_;  // layouts are read on another thread too
    mutable std::unordered_map<std::string, std::string> found_;
    std::shared_ptr<ImageInfo> imageInfo_;
    std::shared_ptr<TextMetrics> textMetrics_;
    std::function<void(const std::string&)> pictureListener_;
};

}  // namespace engine
