// SDL key codes and names to the engine's keys. SDL names keys from static tables, so this works
// in headless runs too, where SDL's video (and its keyboard) is never started.
#include "engine/backend/SdlKeys.h"

#include <SDL_keyboard.h>
#include <SDL_stdinc.h>

namespace engine {
namespace {

struct Named {
    SDL_Keycode code;
    Key key;
};
// Enter on the keypad and the phone's back key act as their usual twins.
constexpr Named kKeys[] = {
    {SDLK_LEFT, Key::Left},      {SDLK_RIGHT, Key::Right},   {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},      {SDLK_SPACE, Key::Space},   {SDLK_RETURN, Key::Enter},
    {SDLK_KP_ENTER, Key::Enter}, {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape},
};

}  // namespace

KeyEvent keyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return {Key::Letter, static_cast<char>(code)};
    for (const Named& k : kKeys)
        if (k.code == code) return {k.key};
    return {Key::Unknown};
}

std::optional<KeyEvent> keyFromName(const std::string& name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(SDL_tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') return KeyEvent{Key::Letter, c};
    }
    for (const Named& k : kKeys)
        if (SDL_strcasecmp(name.c_str(), SDL_GetKeyName(k.code)) == 0) return KeyEvent{k.key};
    if (SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN)
        return KeyEvent{Key::Unknown};
    return std::nullopt;
}

}  // namespace engine
