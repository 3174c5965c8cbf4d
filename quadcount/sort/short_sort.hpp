// Short lists sorted in vector registers: the sorting network that Highway's
// vqsort ends in, compiled here for each vector path, for lists that it sorts
// whole (16 vectors' worth: 256 keys on AVX-512, 128 on AVX2, 64 on SSE4 and
// NEON). The library's own vqsort spends about 1.3 us a call before it sorts
// (it seeds its generator from the system), so it is kept for long lists.
// Cost: O(n log^2 n) compares, all in registers.
// Tested: against std::sort on every path and length up to its most, and
// through every count (tests/unit/test_quadcount_sort.cpp).
// Gain: 20 keys in 0.30x std::sort's time, 128 keys 0.05x
// (docs/PERFORMANCE.md, "Sorting the lists").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quadcount {

struct ShortSort {
    std::int64_t path;                         // the Highway target
    std::size_t most;                          // the longest list it sorts
    void (*sort)(std::int32_t*, std::size_t);  // ascending, in place
};

// Those of every path this build has and the processor runs, widest first.
const std::vector<ShortSort>& short_sorts();

}  // namespace quadcount
