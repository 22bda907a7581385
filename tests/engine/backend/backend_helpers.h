// Shared fixtures of the backend tests: a temporary folder, pictures and sounds made on the spot,
// and the headless drawing setup.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class FontCache;
class OffscreenRenderer;
}  // namespace engine

namespace backend_test {

// The CJK font collection of the test machine; faces 2 and 3 are simplified and traditional Chinese.
extern const char* const kCjkFont;
constexpr long kSimplifiedFace = 2;
constexpr long kTraditionalFace = 3;

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes a w x h PNG whose pixel (x, y) (origin top-left) is colour(x, y).
void writePng(const std::string& path, int w, int h,
              const std::function<engine::Color4B(int x, int y)>& colour);
void writeSolidPng(const std::string& path, int w, int h, engine::Color4B colour);

// Sets an environment variable (or removes it, for null) and restores the old value at the end.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Writes a 16-bit mono WAV of a sine wave.
void writeSineWav(const std::string& path, double frequency, double seconds, int rate = 44100,
                  double amplitude = 0.5);
// Writes a 16-bit WAV with a sine wave of its own frequency in each channel.
void writeSineWav(const std::string& path, const std::vector<double>& frequencies, double seconds,
                  int rate = 44100, double amplitude = 0.5);
std::string readBytes(const std::string& path);

// The director at the design resolution 750 x 1334 with a fresh offscreen renderer of frameW x
// frameH pixels, pictures found in `assets`, real picture sizes and text metrics.
class HeadlessScreen {
public:
    HeadlessScreen(int frameW, int frameH, const std::string& assets);
    ~HeadlessScreen();
    engine::OffscreenRenderer& renderer() { return *renderer_; }
    engine::FontCache& fonts() { return *fonts_; }
    // Colour at a design point (origin bottom-left) of the last frame.
    engine::Color4B at(float designX, float designY) const;

private:
    std::shared_ptr<engine::FontCache> fonts_;
    std::shared_ptr<engine::OffscreenRenderer> renderer_;
};

// True when every channel differs by at most `tolerance`.
bool near(engine::Color4B a, engine::Color4B b, int tolerance = 2);
std::string describe(engine::Color4B c);

}  // namespace backend_test
