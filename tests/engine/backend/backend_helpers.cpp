// Shared fixtures of the backend tests: a temporary folder, pictures and sounds made on the spot,
// and the headless drawing setup.
#include "backend_helpers.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/backend/FontCache.h"
#include "engine/backend/FontMetrics.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/SdlImageInfo.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"

namespace backend_test {

// Makes test input on disk and puts the shared engine objects into a state for drawing without a
// window. Files are written from formulas, so a test knows each expected pixel or sample, and a
// failed write throws instead of leaving a bad input behind. HeadlessScreen changes the shared
// Director and Resources, so two of them must not be alive at once: the end of one takes away the
// renderer and metrics of the other.
const char* const kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
    // it holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "lantilo-backend-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure without throwing, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writePng(const std::string& path, int w, int h,
              const std::function<engine::Color4B(int x, int y)>& colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be larger than w * 4, so each row's start is computed in
        // bytes before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const engine::Color4B c = colour(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    // The result is kept so that the surface is freed before a failure throws.
    const int failed = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (failed) throw std::runtime_error(IMG_GetError());
}

void writeSolidPng(const std::string& path, int w, int h, engine::Color4B colour) {
    writePng(path, w, h, [colour](int, int) { return colour; });
}

namespace {
// Low byte first, as WAV requires, whatever the machine's byte order: 0x1234 is written as 34 12.
void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) { put16(out, uint16_t(v & 0xffff)); put16(out, uint16_t(v >> 16)); }
}  // namespace

void writeSineWav(const std::string& path, double frequency, double seconds, int rate,
                  double amplitude) {
    writeSineWav(path, std::vector<double>{frequency}, seconds, rate, amplitude);
}

void writeSineWav(const std::string& path, const std::vector<double>& frequencies, double seconds,
                  int rate, double amplitude) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t channels = static_cast<uint32_t>(frequencies.size());
    const uint32_t bytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate) * channels * 2);
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        for (double frequency : frequencies) {
            const double v = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
            // Samples of one frame go out channel by channel. Amplitude 0.5 peaks at 16384; above
            // 1 a sample no longer fits 16 bits.
            put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
        }
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

HeadlessScreen::HeadlessScreen(int frameW, int frameH, const std::string& assets) {
    SDL_Init(0);
    engine::Director& d = engine::Director::shared();
    d.reset();
    d.setDesignResolution(750.f, 1334.f);
    d.setFrameSize(float(frameW), float(frameH));
    engine::Resources::shared().setSearchPaths({assets});
    // One font cache serves both the metrics and the renderer, so text is measured with the same
    // face it is drawn with.
    fonts_ = std::make_shared<engine::FontCache>();
    fonts_->setFaceIndex(kCjkFont, kSimplifiedFace);
    engine::Resources::shared().setImageInfo(std::make_shared<engine::SdlImageInfo>());
    engine::Resources::shared().setTextMetrics(std::make_shared<engine::FontMetrics>(fonts_));
    renderer_ = std::make_shared<engine::OffscreenRenderer>(fonts_);
    d.setRenderer(renderer_);
}

HeadlessScreen::~HeadlessScreen() {
    engine::Director& d = engine::Director::shared();
    d.reset();
    d.setRenderer(nullptr);
    engine::Resources::shared().setImageInfo(nullptr);
    engine::Resources::shared().setTextMetrics(nullptr);
}

engine::Color4B HeadlessScreen::at(float designX, float designY) const {
    const engine::Director& d = engine::Director::shared();
    const float s = d.getScaleFactor();
    const int x = static_cast<int>(std::floor(designX * s));
    // Design y grows upwards and pixel rows downwards. In a frame 667 high at scale 0.5, y 200 is
    // row 667 - 100 = 567; y 0 would be row 667, just past the last, so y must be above 0.
    const int y = static_cast<int>(std::floor(d.getFrameSize().height - designY * s));
    return renderer_->pixel(x, y);
}

bool near(engine::Color4B a, engine::Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describe(engine::Color4B c) {
    std::ostringstream s;
    // The casts make the channels print as numbers; a byte would go out as a character.
    s << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
    return s.str();
}

}  // namespace backend_test
