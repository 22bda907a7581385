// Fuzzes the time service's answer parser against its rule: the ten characters at offsets 20 to 29
// are all decimal digits, else no time; 0 when the value does not fit a 32-bit integer.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/NetTime.h"

namespace {

int64_t expectedTime(const std::string& body) {
    if (body.size() < 30) return 0;
    int64_t value = 0;
    for (char c : body.substr(20, 10)) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= std::numeric_limits<int32_t>::max() ? value : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (NetTime::parseBody(body) != expectedTime(body)) __builtin_trap();
    return 0;
}
