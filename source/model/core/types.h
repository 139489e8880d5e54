// The original program's scalar types and the four-character code helper every module uses.
#pragma once

#include <cstdint>

#include "host/memory/memory.h"

using boolean = uint8_t; // a stored truth value: 0 false, anything else true

// A four-character code, first character in the most significant byte.
constexpr int32_t fourcc(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

// Writes the four characters of `code` and a NUL into `out`.
inline void fourcc_text(int32_t code, char out[5]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(code) >> (24 - 8 * i)) & 0xff);
    out[4] = 0;
}
