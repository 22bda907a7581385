// Fuzzes the time service's answer parser against its rule: up to ten characters from offset 20,
// leading spaces, an optional sign, then digits; 0 when nothing fits a 32-bit integer.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/NetTime.h"

namespace {

int64_t expectedTime(const std::string& body) {
    if (body.size() < 20) return 0;
    const std::string field = body.substr(20, 10);
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    int64_t sign = 1;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) sign = field[i++] == '-' ? -1 : 1;
    int64_t value = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
    value *= sign;
    const bool fits = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    return fits ? value : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (NetTime::parseBody(body) != expectedTime(body)) __builtin_trap();
    return 0;
}
