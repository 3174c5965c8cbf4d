// medium_answer: the line of a number of at most 16 bytes, with 16-byte
// vectors and small tables, and no branch on its digits.
//
// N >= 0 without a leading 0, whose digits after the first are not all 9s
// but for at most one 8: the answer keeps N up to a cut, lowers the
// rightmost non-zero digit before the cut, and refills every digit after
// that one with 9s, one partial digit and 0s, summing to two more than the
// digits they replace. The cut is before the shortest run of last digits
// (the first digit not counted) with room for two more: the rightmost digit
// below 8, or the rightmost two other than 9. A leading 1 lowered to 0 goes.
// -N, N not all 9s: its rightmost digit other than 9 raised by one.
// Any other token (whose answer changes sign or grows, or that is not a
// number) is declined.
//
// Cost: about 45 vector and scalar operations and four table loads; one
// branch declines, one seldom taken drops a leading 0.
// Tested: against the general rewrite on every integer from -100,000 to
// 1,000,000 and on random numbers of up to 16 bytes dense with 0, 1, 8 and
// 9 (test_digits.cpp), and by the differential tests and fuzz target.
// Gain: 0.92x the time of the general rewrite on tokens of 1-13 digits
// (docs/PERFORMANCE.md, "The digit filters").
#pragma once

#include "tokens/loop.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sumplus {

struct MediumTables {
    // 16 bytes 0, 16 bytes 0xff, 16 bytes 0: a load from it masks a range.
    alignas(16) std::uint8_t ramp[48];
    // fill[s] + 16: the digits, 9s first, that sum to s (s <= 9 * 15 + 2),
    // behind 16 bytes of padding.
    alignas(16) char fill[138][32];
};

inline constexpr MediumTables medium_tables = [] {
    MediumTables m{};
    for (unsigned i = 16; i < 32; ++i) m.ramp[i] = 0xff;
    for (unsigned s = 0; s < 138; ++s) {
        unsigned left = s;
        for (unsigned k = 0; k < 32; ++k) {
            const unsigned digit = k < 16 ? 0 : left < 9 ? left : 9;
            left -= digit;
            m.fill[s][k] = static_cast<char>('0' + digit);
        }
    }
    return m;
}();

// The whole line of the token t at out (16 bytes readable at t, 32 writable
// at out) and its end, or null to decline it.
[[gnu::always_inline]] inline char* medium_answer(const char* t, std::size_t len, char* out)
{
#if defined(__SSE2__)
    if (len > 16) return nullptr;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    auto bits = [](__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); };
    auto is = [&](char c) { return bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))); };
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    // Its own masks, from the digits' values: tokens::bytes16() here took 1-4%
    // more time on tokens of 8 digits.
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));  // the digits' values
    const std::uint32_t in = (std::uint32_t{1} << len) - 1;
    const std::uint32_t digit = bits(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d));
    const std::uint32_t zero = is('0'), negative = t[0] == '-';
    const bool number = ((digit | negative) & in) == in && (zero & 1) == 0;
    // The rightmost digit after the first that is not 9; for N >= 0, when it
    // is 8, the next one to its left.
    const std::uint32_t not_nine = in & ~1u & ~is('9');
    const auto rightmost = static_cast<unsigned>(31 - std::countl_zero(not_nine | 1));
    const std::uint32_t eight = (is('8') >> rightmost) & 1 & ~negative;
    const std::uint32_t cut_at = not_nine & ~(eight << rightmost);
    if (!number || cut_at == 0) return nullptr;
    const auto cut = static_cast<unsigned>(31 - std::countl_zero(cut_at));
    // The byte changed: for -N the cut's own; for N the rightmost non-zero
    // digit before it (the first digit is one).
    const std::uint32_t nonzero = ~zero & ((std::uint32_t{1} << cut) - 1);
    const unsigned at = negative != 0 ? cut : static_cast<unsigned>(31 - std::countl_zero(nonzero));
    const __m128i here = load(tokens::lanes16.one[at]);  // -1 at `at`
    const __m128i after = _mm_and_si128(load(medium_tables.ramp + 15 - at), load(medium_tables.ramp + 32 - len));
    const __m128i sums = _mm_sad_epu8(_mm_and_si128(d, after), _mm_setzero_si128());
    const auto sum = static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4)) + 2;
    const __m128i fill = load(medium_tables.fill[sum] + 15 - at);  // from the byte after `at`
    const __m128i lowered = _mm_or_si128(_mm_and_si128(after, fill), _mm_andnot_si128(after, _mm_add_epi8(v, here)));
    const __m128i line = negative != 0 ? _mm_sub_epi8(v, here) : lowered;
    // A branch, seldom taken: the next line's place then depends on the
    // token's length alone, not on its digits.
    if ((negative == 0) & (at == 0) & (t[0] == '1')) [[unlikely]] {  // "100": "020", printed "20"
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_si128(line, 1));
        out[len - 1] = '\n';
        return out + len;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), line);
    out[len] = '\n';
    return out + len + 1;
#else
    (void)t, (void)len, (void)out;
    return nullptr;  // every such token takes the general path
#endif
}

}  // namespace sumplus
