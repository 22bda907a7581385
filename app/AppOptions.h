// Everything start-up needs to know, from the command line, the environment or a Java host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/backend/RendererChoice.h"
#include "engine/core/Log.h"

struct AppOptions {
    bool headless = false;
    std::string scriptFile;           // --script
    std::optional<uint64_t> seed;     // --seed
    std::string dataDir;              // --data-dir / LANTILO_DATA_DIR / XDG data folder
    std::string resDir;               // LANTILO_RES_DIR / installed / source res/
    std::string doubleDensityRoot;    // holds 2x/ when resDir does not (the build tree)
    std::optional<int> region;        // --region (desktop host)
    int width = 640, height = 960;    // --size
    std::string screenshotFile;       // --screenshot
    engine::RendererMode renderer = engine::RendererMode::Auto;  // --renderer
    std::string timeUrl;              // LANTILO_TIME_URL; a Java host: the argument of start
    engine::LogLevel logLevel = engine::LogLevel::Warning;  // --verbose / LANTILO_LOG
    bool scripted() const { return !scriptFile.empty(); }
};
