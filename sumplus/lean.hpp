// What the lean paths of sumplus share: the table of short lines, and the
// bytes of a block that they cannot take on trust.
// Cost: one table load a short token.
// Tested: through the paths that use it (tests/unit/test_digits.cpp) against
// the straightforward design, and by the differential fuzz target.
// Gain: the lean token path 0.83x the time on 10^7 numbers of 1-4 digits
// (docs/PERFORMANCE.md, "The digit filters").
#pragma once

#include "tokens/loop.hpp"

#include <cstdint>

namespace sumplus {

// The answer lines of the canonical numbers of at most four digits, made as
// the program compiles: short_lines[2 v] is the line of v, [2 v + 1] of -v.
struct ShortLine {
    char text[7];  // the line, its newline included
    std::uint8_t size;
};

extern const ShortLine* const short_lines;

// The bytes of a block (`starts`: those after whitespace) that the lean
// paths cannot take on trust: any byte but a digit, whitespace or '-';
// whitespace after whitespace (or at the start of the input in hand); a '-'
// that does not begin a token; a '0' that begins the digits and is followed
// by one. What follows the block is not known here, so a '-' or a '0' that
// begins the digits is unfit in its last byte. A lone '-' is declined by its
// length.
inline std::uint64_t unfit(const tokens::Bytes64& b, std::uint64_t starts)
{
    constexpr std::uint64_t last = std::uint64_t{1} << 63;
    const std::uint64_t other = ~(b.space | b.digit | b.minus);
    const std::uint64_t first_digit = starts | b.minus << 1;
    return other | (b.space & starts) | (b.minus & (~starts | last)) | (b.zero & first_digit & (b.digit >> 1 | last));
}

}  // namespace sumplus
