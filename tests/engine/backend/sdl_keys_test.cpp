// SDL's keys as the engine's: key codes and SDL's own key names agree, in any case, and the names
// work without SDL's video (as in a headless run).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/backend/SdlKeys.h"

using namespace engine;

namespace {

bool same(const KeyEvent& a, const KeyEvent& b) { return a.key == b.key && a.letter == b.letter; }

TEST(SdlKeys, NamesCodesAndTheEnginesKeysAgree) {
    const struct {
        const char* name;
        SDL_Keycode code;
        KeyEvent key;
    } cases[] = {
        {"Left", SDLK_LEFT, {Key::Left}},
        {"right", SDLK_RIGHT, {Key::Right}},
        {"UP", SDLK_UP, {Key::Up}},
        {"Down", SDLK_DOWN, {Key::Down}},
        {"space", SDLK_SPACE, {Key::Space}},
        {"Return", SDLK_RETURN, {Key::Enter}},
        {"Keypad Enter", SDLK_KP_ENTER, {Key::Enter}},
        {"Escape", SDLK_ESCAPE, {Key::Escape}},
        {"AC Back", SDLK_AC_BACK, {Key::Escape}},
        {"D", SDLK_d, {Key::Letter, 'd'}},
        {"h", SDLK_h, {Key::Letter, 'h'}},
        {"F5", SDLK_F5, {Key::Unknown}},
    };
    // Headless first: no video, so SDL's keyboard has no key map.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto named = keyFromName(c.name);
        ASSERT_TRUE(named);
        EXPECT_TRUE(same(*named, c.key));
        EXPECT_TRUE(same(keyFromSdl(c.code), c.key));
    }
    EXPECT_FALSE(keyFromName("Rigth"));
    EXPECT_FALSE(keyFromName(""));

    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string before = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SDL_GetKeyFromName(c.name), c.code) << "the name is SDL's own";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    driver ? setenv("SDL_VIDEODRIVER", before.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
