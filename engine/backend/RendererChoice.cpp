// Which SDL renderer draws the window, decided as cheaply as the machine allows.
#include "engine/backend/RendererChoice.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// An unset or empty variable, "0" and "false" count as not set. The comparison is case-sensitive,
// so "False" or "no" counts as set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

// Asks the X server which of the direct-rendering extensions it offers, through the libX11 that
// SDL already loaded; nullopt when that cannot be asked.
std::optional<bool> xServerRendersDirect(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks the version in the struct against its own, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    // With RTLD_NOLOAD this yields a handle only if the library is already in the process. The
    // handle still takes a reference, which the dlclose below gives back.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return std::nullopt;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
    std::optional<bool> direct;
    if (query) {
        int opcode = 0, event = 0, error = 0;
        // From here the answer is definite: false until one of the names is found. If the symbol
        // is missing, the result stays nullopt, meaning unknown.
        direct = false;
        for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
            if (query(info.info.x11.display, name, &opcode, &event, &error)) direct = true;
    }
    dlclose(x11);
    return direct;
}

}  // namespace

std::optional<RendererMode> parseRendererMode(const std::string& name) {
    if (name == "auto") return RendererMode::Auto;
    if (name == "gpu") return RendererMode::Gpu;
    if (name == "software") return RendererMode::Software;
    return std::nullopt;
}

std::optional<RendererChoice> chooseBeforeGl(RendererMode mode, SDL_Window* window) {
    if (mode == RendererMode::Software) return RendererChoice{true, "software (asked for)"};
    if (mode == RendererMode::Gpu) return RendererChoice{false, "gpu (asked for)"};
    if (envSet("LIBGL_ALWAYS_SOFTWARE")) {
        return RendererChoice{
            true, "software (auto: LIBGL_ALWAYS_SOFTWARE is set, so GL would draw on the CPU)"};
    }
    // A nullopt does not compare equal to false, so a window that is not on X11, or a server that
    // could not be asked, falls through to the undecided result.
    if (xServerRendersDirect(window) == false) {
        return RendererChoice{
            true,
            "software (auto: the X server offers no direct rendering (DRI3, DRI2, NV-GLX), "
            "so its GL would be a software rasteriser)"};
    }
    return std::nullopt;
}

RendererChoice judgeAccelerated(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    const std::string name = SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "unknown";
    std::string driver;
    // A prefix test, so "opengles2" passes as well as "opengl". For other renderers the driver
    // text stays empty.
    if (name.rfind("opengl", 0) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned kGlRenderer = 0x1F01;
        const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
        if (text) driver = reinterpret_cast<const char*>(text);
    }
    // The names are searched for anywhere in the driver text. An empty text contains none of them,
    // so an unknown driver is judged to be a GPU.
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (driver.find(rasteriser) != std::string::npos)
            return {true,
                    "software (auto: the GL driver is " + driver + ", a software rasteriser)"};
    }
    return {false, "gpu (auto: " + name + (driver.empty() ? "" : " on " + driver) + ")"};
}

// A renderer whose info cannot be read counts as not software.
bool isSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && SDL_strcmp(info.name, "software") == 0;
}

}  // namespace engine
