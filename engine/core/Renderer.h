// What the director draws with. The backend supplies the window and the software renderers.
#pragma once

#include <string>

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the director's current frame (running scene, and the outgoing one during a transition).
    virtual void drawFrame() = 0;
    // Writes the last drawn frame as PNG; false with one log line on failure.
    virtual bool saveScreenshot(const std::string& pngPath) = 0;
};

}  // namespace engine
