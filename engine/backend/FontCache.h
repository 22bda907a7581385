// Open TrueType fonts, one for each file, pixel size and outline in use; shared by text measuring
// and label drawing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // At most this many fonts are open (about 140 KB each once used): one more closes the one
    // asked for least recently.
    static constexpr size_t kMaxOpen = 8;

    // The font of a file (".ttf" or ".ttc") at a pixel size rounded to a whole number (at least 1),
    // drawing its glyphs `outline` pixels thicker when given, or null with one log line per file
    // that cannot be opened. Each size and outline is a font of its own: changing a font's size or
    // outline would throw away the glyphs it has laid out, which costs more than opening another.
    // A font stays valid until kMaxOpen others have been asked for since it was. A file is read
    // once; its fonts are opened from memory.
    TTF_Font* font(const std::string& fullPath, float size, int outline = 0);
    // Which face of a collection file (".ttc") to open; 0 unless set. Applies to fonts opened
    // later.
    void setFaceIndex(const std::string& fullPath, long index) { faces_[fullPath] = index; }

private:
    // The whole file, read once; null when it cannot be read or is empty.
    const std::vector<char>* fileBytes(const std::string& fullPath);

    using Key = std::tuple<std::string, int, int>;  // file, pixel size, outline
    struct Open {
        TTF_Font* font;
        uint64_t lastAsked;
    };
    std::map<Key, Open> fonts_;
    uint64_t asked_ = 0;
    std::map<std::string, std::vector<char>> files_;  // read whole, for as long as its fonts
    std::map<std::string, long> faces_;
    std::set<std::string> failed_;
};

}  // namespace engine
