// Fuzzes the layout file parser: any text gives a verdict (valid, or a reason for the log), never
// a crash, a hang or undefined behaviour. A reason may quote text with line breaks from the file;
// the log folds every message into one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Layout::validateText(text);
    return 0;
}
