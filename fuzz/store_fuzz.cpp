// Fuzzes the store file parser: any text is accepted or refused without a crash, and what is
// accepted writes back to text that parses to exactly the same values.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, engine::Store::Value> values;
    if (!engine::Store::parse(text, values)) {
        if (!values.empty()) __builtin_trap();  // a refusal leaves the output alone
        return 0;
    }
    std::map<std::string, engine::Store::Value> again;
    if (!engine::Store::parse(engine::Store::serialize(values), again) || again != values) __builtin_trap();
    return 0;
}
