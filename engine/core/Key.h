// Key presses as the platform reports them, and the listeners on nodes that receive them.
#pragma once

#include <functional>
#include <memory>

namespace engine {

enum class Key { Unknown, Left, Right, Up, Down, Space, Enter, Escape, Letter };

struct KeyEvent {
    Key key = Key::Unknown;
    char letter = 0;      // 'a' to 'z' for Key::Letter
    bool repeat = false;  // sent again while the key is held
    bool is(char lowercase) const { return key == Key::Letter && letter == lowercase; }
};

// A node's key listener. Keys go to the running scene's listeners topmost first (in drawing
// order, visible ones only) until one returns true. onTouch hears every touch that begins on the
// scene, so a keyboard focus can step aside while the player uses a finger or the mouse.
struct KeyListener {
    std::function<bool(const KeyEvent&)> onKey;
    std::function<void()> onTouch;
};
using KeyListenerPtr = std::shared_ptr<KeyListener>;

}  // namespace engine
