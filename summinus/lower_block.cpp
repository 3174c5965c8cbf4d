// lower_block: every whole token of a block of 64 bytes lowered at once.
//
// The block holds digits, '-' and single whitespace bytes only, so the
// answer is the block itself, from its first whole token to the whitespace
// after its last, with two changes made across 64 bytes together:
// - In each token the rightmost byte other than '0' is lowered by one. Seen
//   from the right, it is where a carry lands that starts in the token's last
//   byte and runs through its '0' bytes: one 64-bit addition on the '0' mask
//   of the block reversed finds every one. A token of zeros stays: its carry
//   runs out of it, onto the whitespace before it.
// - Each whitespace byte becomes a newline.
// A token whose answer is shorter (10, 100: a leading '1' lowered before
// '0' bytes, which then go) makes the block decline.
//
// The token that runs into the block from the one before is answered first,
// alone, by the short path. The block's own masks are made here too; any
// other byte, whitespace after whitespace, or a token of more than 16 bytes
// running in makes it decline.
//
// Cost: about 80 vector and mask operations for the whole block, whatever
// its number of tokens; no branch on the tokens.
// Tested: the token tables and random blocks of test_digits.cpp, run on
// each path, against the straightforward design; and by the differential
// fuzz target.
// Gain: 0.56x the time of the portable path on 10^7 numbers of 1-4 digits
// (docs/PERFORMANCE.md, "The digit filters").
#include "lower.hpp"
#include "short.hpp"

#include <bit>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace summinus {

namespace {

// Bit i for byte i of two 32-byte halves.
[[gnu::target("avx2")]] inline std::uint64_t bits(__m256i low, __m256i high)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// The 32 bytes in reverse order.
[[gnu::target("avx2")]] inline __m256i reversed(__m256i v)
{
    const __m256i back = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10,
                                          9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, back), 0x4e);
}

// 0xff at byte k of a half (k = 0..31 of half 0, 32..63 of half 1) where bit
// 63 - k of `mask` is set.
[[gnu::target("avx2")]] inline __m256i bytes_of_reversed(std::uint64_t mask, int half)
{
    const __m256i all = _mm256_set1_epi64x(static_cast<long long>(mask));
    const __m256i byte = half == 0 ? _mm256_setr_epi8(7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5,
                                                      5, 5, 4, 4, 4, 4, 4, 4, 4, 4)
                                   : _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1,
                                                      1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);  // bit 7 - k % 8, little-endian
    return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(all, byte), bit), bit);
}

}  // namespace

[[gnu::target("avx2,popcnt")]] char* lower_block_avx2(const char* block, std::ptrdiff_t from, char* out,
                                                      std::size_t& last_end, tokens::Bytes64& b)
{
    // Only digits, '-' and single whitespace bytes.
    b = tokens::bytes64_avx2(block);
    const std::uint64_t follow = b.space << 1 | std::uint64_t{from == 0};  // bytes after whitespace
    if (unfit(b, follow) != 0) return nullptr;
    std::uint64_t ends = b.space & ~follow;
    if (ends == 0) return nullptr;
    last_end = static_cast<std::size_t>(63 - std::countl_zero(ends));
    // The token that runs in is answered alone, by the short path (written
    // last, when nothing can decline any more), and the rest from the byte
    // after it.
    const char* run_in = block + from;
    const std::ptrdiff_t run_in_size = std::countr_zero(ends) - from;
    if (from < 0) {
        if (run_in_size > 16) return nullptr;
        from += run_in_size + 1;
        ends &= ends - 1;
        if (ends == 0) return lower_short_inlined<true>(run_in, static_cast<std::size_t>(run_in_size), out);
    }
    // From the first whole token on (64 bytes are readable past any token):
    // bit i for t[i].
    const char* t = block + from;
    ends >>= from;
    const auto last = static_cast<unsigned>(63 - std::countl_zero(ends));  // the last token's whitespace
    const std::uint64_t range = ~std::uint64_t{0} >> (63 - last);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 32));
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i above_space = _mm256_set1_epi8(' ' + 1);  // the block's whitespace is below, its digits above
    // Reversed: bit 63 - i for byte i. Each token's last byte starts a carry;
    // it lands on the rightmost byte other than '0', or on whitespace (which
    // becomes a newline all the same). Past the last token, the whitespace
    // after it stops every carry.
    const __m256i low_r = reversed(high), high_r = reversed(low);
    const std::uint64_t zero_r = bits(_mm256_cmpeq_epi8(low_r, zero), _mm256_cmpeq_epi8(high_r, zero));
    const std::uint64_t space_r = bits(_mm256_cmpgt_epi8(above_space, low_r), _mm256_cmpgt_epi8(above_space, high_r));
    const std::uint64_t lowered_r = (zero_r + (space_r << 1)) & ~zero_r;
    const __m256i minus_low = bytes_of_reversed(lowered_r, 0), minus_high = bytes_of_reversed(lowered_r, 1);
    // A leading '1' lowered with '0' bytes after it: the answer is shorter.
    const __m256i one = _mm256_set1_epi8('1');
    const std::uint64_t ones = bits(_mm256_cmpeq_epi8(low, one), _mm256_cmpeq_epi8(high, one));
    const std::uint64_t starts = ((ends << 1) | 1) & range & ~ends;
    if ((bits(minus_low, minus_high) & starts & ones & ~(ends >> 1)) != 0) return nullptr;
    if (run_in < block) out = lower_short_inlined<true>(run_in, static_cast<std::size_t>(run_in_size), out);
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i lines_low =
        _mm256_blendv_epi8(_mm256_add_epi8(low, minus_low), newline, _mm256_cmpgt_epi8(above_space, low));
    const __m256i lines_high =
        _mm256_blendv_epi8(_mm256_add_epi8(high, minus_high), newline, _mm256_cmpgt_epi8(above_space, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), lines_low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), lines_high);
    return out + last + 1;
}

}  // namespace summinus

#else

namespace summinus {

char* lower_block_avx2(const char*, std::ptrdiff_t, char*, std::size_t&, tokens::Bytes64&) { return nullptr; }

}  // namespace summinus

#endif
