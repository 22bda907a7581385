// Parses the game's command line and environment into start-up options.
#pragma once

#include <string>
#include <vector>

#include "app/AppOptions.h"

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string error;  // set with Action::Error
    AppOptions options;

    // args excludes the program name. The environment supplies LANTILO_DATA_DIR, LANTILO_RES_DIR
    // and LANTILO_TIME_URL; flags override it.
    static CommandLine parse(const std::vector<std::string>& args);
    static std::string usage();
    // The data folder when none is given: $XDG_DATA_HOME/lantilo, else ~/.local/share/lantilo.
    static std::string defaultDataDir();
    // The asset folder when none is given: beside the program (installed layout or build tree),
    // else the source tree's res/.
    static std::string defaultResDir(const std::string& programPath);
    // The folder whose 2x/ holds the pictures at twice the design density when `resDir` has none:
    // the build tree draws them into res/2x beside the program; empty when there is no such set.
    static std::string doubleDensityRoot(const std::string& programPath, const std::string& resDir);
};
