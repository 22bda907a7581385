// Which SDL renderer draws the window: the accelerated one on a real GPU, SDL's software renderer
// where GL itself would run on the CPU (llvmpipe, softpipe, swrast), as the player asked or the
// machine suggests.
#pragma once

#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

enum class RendererMode { Auto, Gpu, Software };

// "auto", "gpu" or "software"; nullopt for anything else.
std::optional<RendererMode> parseRendererMode(const std::string& name);

struct RendererChoice {
    bool software = false;
    std::string why;  // one line for the log
};

// What can be decided before any GL library is loaded: the mode asked for, LIBGL_ALWAYS_SOFTWARE,
// and an X server that offers no direct rendering (no DRI3, DRI2 or NV-GLX: its GL would be a
// software rasteriser). nullopt when only the GL driver itself can tell.
std::optional<RendererChoice> chooseBeforeGl(RendererMode mode, SDL_Window* window);

// Judges an accelerated renderer by its GL driver: software when that driver is a rasteriser on
// the CPU.
RendererChoice judgeAccelerated(SDL_Renderer* renderer);

// True when the renderer is SDL's software one.
bool isSoftwareRenderer(SDL_Renderer* renderer);

}  // namespace engine
