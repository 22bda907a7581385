// Installs the real libraries under the engine: picture sizes, text metrics, a renderer, audio and
// HTTP, either headless (software drawing, no window, no sound device) or in a window.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/RendererChoice.h"
#include "engine/core/Types.h"

namespace engine {

class Audio;
class Window;

// One small factory with process-wide state: call one start function once, then drive the
// director with HeadlessLoop or MainLoop, and shutdown() at the end.
class Backend {
public:
    // Software renderer of framePx pixels drawing on demand (no window, no display needed; see
    // OffscreenRenderer::Drawing), SdlImageInfo,
    // FontMetrics, the given audio (NullAudio when null) and CurlHttpClient. Sets the director's
    // frame size. False, with error() saying why, when SDL cannot start.
    static bool startHeadless(Size framePx, std::shared_ptr<Audio> audio = nullptr);
    // A resizable window of framePx with the renderer `mode` leads to (Window::open), MixerAudio
    // (silent without a sound device) and CurlHttpClient; work posted from other threads wakes the
    // window's loop. False, with error() saying why (for example "no display"), when no window can
    // be opened.
    static bool startWindow(const std::string& title, Size framePx = {640.f, 960.f},
                            RendererMode mode = RendererMode::Auto);
    // Starts decoding a picture file (a full path) for a window of framePx before the window is
    // opened, so that the first frame need not wait for it (call before startWindow).
    static void decodeAhead(const std::string& fullPath, Size framePx);
    // The window opened by startWindow, or null.
    static Window* window();
    // Releases renderer, window, audio and HTTP client, and closes the libraries.
    static void shutdown();
    // Why the last start failed.
    static const std::string& error();
};

}  // namespace engine
