// Open TrueType fonts, one per file, set to the size asked for; shared by text measuring and label
// drawing.
#pragma once

#include <map>
#include <set>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font of a file (".ttf" or ".ttc") set to a pixel size rounded to a whole number (at least
    // 1), or null with one log line per file that cannot be opened. The font stays valid, at that
    // size, until the next call: a file is parsed once, whatever sizes it is used at.
    TTF_Font* font(const std::string& fullPath, float size);
    // Which face of a collection file (".ttc") to open; 0 unless set. Applies to fonts opened later.
    void setFaceIndex(const std::string& fullPath, long index) { faces_[fullPath] = index; }

private:
    struct Open {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    std::map<std::string, Open> fonts_;
    std::map<std::string, long> faces_;
    std::set<std::string> failed_;
};

}  // namespace engine
