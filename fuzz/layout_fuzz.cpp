// Fuzzes the layout file parser: any text gives a verdict (valid, or a one-line reason), never a
// crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string reason = engine::Layout::validateText(text);
    if (reason.find('\n') != std::string::npos) __builtin_trap();  // the reason is one log line
    return 0;
}
