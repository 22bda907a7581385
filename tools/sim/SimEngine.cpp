// Readies this process's engine for faithful simulated games on the game screen: assets, fixed
// picture sizes, no sound, and a log that keeps the store's routine line out of the output.
#include "tools/sim/SimEngine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#ifndef LANTILO_SOURCE_RES_DIR
#define LANTILO_SOURCE_RES_DIR "res"
#endif

namespace sim {
namespace {

constexpr float kTileWidth = 70.f;
constexpr float kTileHeight = 88.f;

// Every picture is one tile in size: nothing is drawn, and no picture file needs decoding.
class TileSizedImages : public engine::ImageInfo {
public:
    std::optional<engine::Size> imageSize(const std::string&) override {
        return engine::Size{kTileWidth, kTileHeight};
    }
};

// The flush of the in-memory store, which has no file to write by design.
bool isRoutineLine(const std::string& line) { return line == "store flush failed: no data folder is open"; }

}  // namespace

std::string SimEngine::resourceDir() {
    const char* dir = std::getenv("LANTILO_RES_DIR");
    return dir && *dir ? dir : LANTILO_SOURCE_RES_DIR;
}

void SimEngine::prepare(const std::string& resDir) {
    auto& resources = engine::Resources::shared();
    resources.setSearchPaths({resDir});
    resources.setImageInfo(std::make_shared<TileSizedImages>());
    engine::Audio::setShared(std::make_shared<engine::NullAudio>());
    engine::setLogSink([](const std::string& line) {
        if (isRoutineLine(line)) return;
        std::fprintf(stderr, "lantilo-sim: %s\n", line.c_str());
    });
}

}  // namespace sim
