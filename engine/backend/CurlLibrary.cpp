// libcurl, loaded when the first request is made instead of when the program starts.
#include "engine/backend/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {

constexpr const char* kLibrary = "libcurl.so.4";

template <typename Fn>
bool bind(void* lib, const char* name, Fn& out) {
    // The cast takes its type from the slot being filled, so each address gets that function's own
    // signature.
    out = reinterpret_cast<Fn>(dlsym(lib, name));
    return out != nullptr;
}

}  // namespace

// The results live in function statics and the dlopen handle is not closed, so the pointers stay
// good for the rest of the run. A failed load is not tried again: later calls copy the stored
// reason.
const CurlLibrary* CurlLibrary::get(std::string& error) {
    static CurlLibrary curl;
    static const CurlLibrary* loaded = nullptr;
    static std::string why;
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_NOW makes unresolved symbols fail here, with a message, instead of in the middle of
        // a transfer.
        void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = std::string("cannot load ") + kLibrary + ": " + (e ? e : "unknown error");
            return;
        }
        decltype(&curl_global_init) globalInit = nullptr;
        if (!bind(lib, "curl_global_init", globalInit) ||
            !bind(lib, "curl_easy_init", curl.easyInit) ||
            !bind(lib, "curl_easy_setopt", curl.easySetopt) ||
            !bind(lib, "curl_easy_perform", curl.easyPerform) ||
            !bind(lib, "curl_easy_getinfo", curl.easyGetinfo) ||
            !bind(lib, "curl_easy_cleanup", curl.easyCleanup) ||
            !bind(lib, "curl_easy_strerror", curl.easyStrerror)) {
            why = std::string(kLibrary) + " lacks a function the game uses";
            return;
        }
        if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            why = std::string("cannot start ") + kLibrary;
            return;
        }
        // Set last, so a table only partly filled by the binds above is not handed out.
        loaded = &curl;
    });
    if (!loaded) error = why;
    return loaded;
}

}  // namespace engine
