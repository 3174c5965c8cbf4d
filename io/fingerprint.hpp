// Fingerprint: a 64-bit digest of a stream of bytes and its length, the same
// however the stream is cut into pieces, so two runs that read one input
// through pipes of any size agree on it.
//
// What: eight lanes of 8-byte words, each word added into its lane, which
// is rotated and multiplied; the lanes merged with the length and the last
// bytes at the end. It tells
// different inputs apart by chance, 1 in 2^64 for inputs that differ at
// random; it is no defence against an input made to collide.
// Cost: one multiply per 8 bytes, the lanes side by side; a piece's bytes
// are copied only where they do not fill a 64-byte stripe.
// Tested: tests/unit/test_input.cpp, the same value for every cut of random
// inputs, and a different one for every single-bit change of short ones.
// Gain: quadcount --part reads its input at the same speed with it
// (docs/PERFORMANCE.md, "Input, output and `--invalid`").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace io {

class Fingerprint {
public:
    void add(const char* bytes, std::size_t n);
    // The digest of every byte added so far.
    std::uint64_t value() const;
    std::uint64_t bytes() const { return total_; }

private:
    void stripe(const unsigned char* at);

    std::array<std::uint64_t, 8> lanes_{0x243f6a8885a308d3, 0x13198a2e03707344, 0xa4093822299f31d0, 0x082efa98ec4e6c89,
                                        0x452821e638d01377, 0xbe5466cf34e90c6c, 0xc0ac29b7c97c50dd, 0x3f84d5b5b5470917};
    std::array<unsigned char, 64> held_{};  // the bytes of a stripe begun
    std::size_t held_n_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace io
