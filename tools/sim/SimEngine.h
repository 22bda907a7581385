// Readies this process's engine for faithful simulated games on the game screen: assets, fixed
// picture sizes, no sound, and a log that keeps the store's routine line out of the output.
#pragma once

#include <string>

namespace sim {

class SimEngine {
public:
    // The asset folder: LANTILO_RES_DIR when set, else the source tree's res/.
    static std::string resourceDir();
    // Safe to call again; later calls change nothing but the folder.
    static void prepare(const std::string& resDir);
};

}  // namespace sim
