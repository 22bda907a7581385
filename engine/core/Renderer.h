// What the director draws with. The backend supplies the window and the software renderers.
#pragma once

#include <string>

namespace engine {

class Node;

class Renderer {
public:
    virtual ~Renderer() = default;
    // True when the scene can be shown without a frame waiting for its pictures; a renderer that
    // prepares them in the background says false (and starts on them) until they are ready. The
    // director holds a transition at its start meanwhile.
    virtual bool isReadyToShow(const Node& scene) {
        (void)scene;
        return true;
    }
    // True while the renderer waits to draw (for pictures): frames must keep coming meanwhile.
    virtual bool isWaiting() const { return false; }
    // Draws the director's current frame (running scene, and the outgoing one during a transition).
    virtual void drawFrame() = 0;
    // Writes the last drawn frame as PNG; false with one log line on failure.
    virtual bool saveScreenshot(const std::string& pngPath) = 0;
};

}  // namespace engine
