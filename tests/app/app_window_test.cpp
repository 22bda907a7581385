// The game in a real window under a virtual X server: menu, new game, a tap, and a screenshot
// that shows the board.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app_run_helpers.h"

namespace {

Uint8* pixelAt(SDL_Surface* rgba, int x, int y) { return static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4; }

// The face colour of each tile kind, read from its picture beside the symbol.
std::vector<std::array<int, 3>> tileFaceColours() {
    std::vector<std::array<int, 3>> faces;
    for (int kind = 0; kind < 5; ++kind) {
        std::string name = std::string(LANTILO_SOURCE_RES_DIR) + "/SceneGame/mj" + std::to_string(kind) + ".png";
        SDL_Surface* loaded = IMG_Load(name.c_str());
        if (!loaded) continue;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        Uint8* p = pixelAt(rgba, 6, rgba->h / 2);
        faces.push_back({p[0], p[1], p[2]});
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(loaded);
    }
    return faces;
}

// Share of pixels in a rectangle that have the face colour of a tile kind.
double tileFaceShare(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    static const auto faces = tileFaceColours();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int onFace = 0, total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Uint8* p = pixelAt(rgba, x, y);
            for (const auto& f : faces) {
                int dr = p[0] - f[0], dg = p[1] - f[1], db = p[2] - f[2];
                if (dr * dr + dg * dg + db * db < 25 * 25) {
                    ++onFace;
                    break;
                }
            }
            ++total;
        }
    }
    SDL_FreeSurface(rgba);
    return total ? static_cast<double>(onFace) / total : 0.0;
}

TEST(AppWindow, MenuToBoardInARealWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir game;
    std::string shot = game.path() + "/window.png";
    std::string script = game.path() + "/window.script";
    Point p = cellCentre(4, 4);
    std::ofstream(script) << "wait 2\npress btnStart\nwait 4\ntap " << p.x << " " << p.y
                          << "\nwait 0.5\nscreenshot " << shot << "\n";
    std::string cmd = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s '-screen 0 800x1400x24' " +
                      std::string(LANTILO_BIN) + " --data-dir " + game.path() + " --script " + script +
                      " > " + game.path() + "/window.log 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "see " << game.path() << "/window.log";

    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 640);
    EXPECT_EQ(image->h, 960);
    // The board fills the middle of the window with tile faces; the table rail under it has none.
    EXPECT_GT(tileFaceShare(image, 80, 260, 560, 860), 0.3);
    EXPECT_LT(tileFaceShare(image, 0, 900, 640, 960), 0.05);
    SDL_FreeSurface(image);
    EXPECT_EQ(readStore(game.path()).value("currentStage", 0), 1);
}

}  // namespace
