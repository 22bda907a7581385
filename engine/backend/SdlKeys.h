// SDL's keys as the engine's: for the window's key events and for scripts, which name keys as SDL
// does ("Right", "Space", "Return", "Escape", "D"; any case).
#pragma once

#include <SDL_keycode.h>

#include <optional>
#include <string>

#include "engine/core/Key.h"

namespace engine {

// The engine's key for an SDL key code; Key::Unknown for keys the engine does not name.
KeyEvent keyFromSdl(SDL_Keycode code);
// The key SDL calls `name`; nothing when SDL has no key of that name.
std::optional<KeyEvent> keyFromName(const std::string& name);

}  // namespace engine
