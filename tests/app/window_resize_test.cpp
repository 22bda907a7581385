// A real window under a virtual X server, resized by xdotool as a player's window manager would:
// after wider, narrower, tall and strip-shaped sizes and back to 640 x 960, the window shows the
// very pixels it showed before, on the menu and on the game screen with a dialog, with either
// renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app_run_helpers.h"

namespace {

// Pixels (in 32-bit RGB) that differ between two PNG files; -1 when either is missing or their
// sizes differ.
long differingPixels(const std::string& a, const std::string& b) {
    SDL_Surface* loadedA = IMG_Load(a.c_str());
    SDL_Surface* loadedB = IMG_Load(b.c_str());
    long differ = -1;
    if (loadedA && loadedB && loadedA->w == loadedB->w && loadedA->h == loadedB->h) {
        SDL_Surface* pa = SDL_ConvertSurfaceFormat(loadedA, SDL_PIXELFORMAT_RGB888, 0);
        SDL_Surface* pb = SDL_ConvertSurfaceFormat(loadedB, SDL_PIXELFORMAT_RGB888, 0);
        differ = 0;
        for (int y = 0; y < pa->h; ++y) {
            const auto* ra =
                reinterpret_cast<const Uint32*>(static_cast<Uint8*>(pa->pixels) + y * pa->pitch);
            const auto* rb =
                reinterpret_cast<const Uint32*>(static_cast<Uint8*>(pb->pixels) + y * pb->pitch);
            for (int x = 0; x < pa->w; ++x) differ += (ra[x] & 0xffffff) != (rb[x] & 0xffffff);
        }
        SDL_FreeSurface(pa);
        SDL_FreeSurface(pb);
    }
    if (loadedA) SDL_FreeSurface(loadedA);
    if (loadedB) SDL_FreeSurface(loadedB);
    return differ;
}

TEST(WindowResize, RoundTripsThroughEveryShapeShowTheSamePixelsAgain) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") !=
        0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    for (const char* renderer : {"software", "gpu"}) {
        SCOPED_TRACE(renderer);
        TempDir dir;
        const std::string d = dir.path();
        writeStore(d, {{"canContinue", true}, {"currentStage", 1}, {"mahjong", losingBoard()}});
        // The resizing (about two seconds) falls between the screenshots of a pair, 4.5 s apart.
        std::ofstream(d + "/resize.script")
            << "wait 2.5\nscreenshot " << d << "/menu_fresh.png\nwait 4.5\nscreenshot " << d
            << "/menu_back.png\nkey Return\nkey Return\nwait 2\nkey Up\nkey space\nkey space\n"
               "wait 9\nscreenshot "
            << d << "/dialog_fresh.png\nwait 4.5\nscreenshot " << d << "/dialog_back.png\n";
        // Once a fresh screenshot is there, the window passes through other shapes and returns.
        const std::string resize =
            "for s in '1800 600' '400 1000' '1080 1400' '300 900' '640 960'; do "
            "xdotool windowsize \"$w\" $s; sleep 0.4; done";
        std::ofstream(d + "/session.sh")
            << "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 " << LANTILO_BIN << " --renderer "
            << renderer << " --data-dir " << d << " --script " << d << "/resize.script > " << d
            << "/window.log 2>&1 &\ngame=$!\n"
            << "for f in menu_fresh dialog_fresh; do\n"
            << "  for i in $(seq 300); do [ -f " << d << "/$f.png ] && break; sleep 0.1; done\n"
            << "  w=$(xdotool search --name '^Lantilo$' | head -1)\n"
            << "  " << resize << "\n"
            << "done\nwait $game\n";
        const std::string cmd = "timeout 180 xvfb-run -a -s '-screen 0 2000x1500x24' sh " + d +
                                "/session.sh > " + d + "/session.log 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0)
            << readText(d + "/window.log") << readText(d + "/session.log");
        EXPECT_EQ(differingPixels(d + "/menu_fresh.png", d + "/menu_back.png"), 0) << "the menu";
        EXPECT_EQ(differingPixels(d + "/dialog_fresh.png", d + "/dialog_back.png"), 0)
            << "the lost stage's dialog over the board";
        EXPECT_GT(differingPixels(d + "/menu_fresh.png", d + "/dialog_fresh.png"), 100000)
            << "the keys took the game from the menu to the dialog";
        EXPECT_FALSE(readStore(d).value("canContinue", true)) << "the stage was lost";
    }
}

}  // namespace
