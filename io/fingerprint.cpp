// A stream's fingerprint; see fingerprint.hpp.
#include "fingerprint.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace io {

namespace {

constexpr std::uint64_t prime1 = 0x9e3779b185ebca87, prime2 = 0xc2b2ae3d27d4eb4f, prime3 = 0x165667b19e3779f9;

std::uint64_t word(const unsigned char* at)
{
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// One multiply a word: each step is a bijection of the word, so a lane
// changes with any change of one of its words.
std::uint64_t mix(std::uint64_t lane, std::uint64_t w) { return std::rotl(lane + w, 31) * prime1; }

}  // namespace

void Fingerprint::stripe(const unsigned char* at)
{
    for (std::size_t i = 0; i < lanes_.size(); ++i) lanes_[i] = mix(lanes_[i], word(at + 8 * i));
}

void Fingerprint::add(const char* bytes, std::size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    total_ += n;
    if (held_n_ > 0) {
        std::size_t take = std::min(n, held_.size() - held_n_);
        std::memcpy(held_.data() + held_n_, p, take);
        held_n_ += take;
        p += take;
        n -= take;
        if (held_n_ < held_.size()) return;
        stripe(held_.data());
        held_n_ = 0;
    }
    auto lanes = lanes_;  // a local: the bytes, being chars, could alias a member
    for (; n >= held_.size(); p += held_.size(), n -= held_.size())
#pragma GCC unroll 8  // the lanes in registers
        for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = mix(lanes[i], word(p + 8 * i));
    lanes_ = lanes;
    std::memcpy(held_.data(), p, n);
    held_n_ = n;
}

std::uint64_t Fingerprint::value() const
{
    std::uint64_t h = 0;
    for (std::uint64_t lane : lanes_) h = (h ^ mix(0, lane * prime2)) * prime1 + prime3;
    h ^= total_ * prime3;
    for (std::size_t i = 0; i < held_n_; ++i) h = std::rotl(h ^ (held_[i] * prime3), 11) * prime1;
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    h *= prime3;
    return h ^ (h >> 32);
}

}  // namespace io
