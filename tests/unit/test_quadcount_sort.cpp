// quadcount: every sort path against std::sort, and the vector paths
// Highway's library finds.
#include "quadcount/plan/budget.hpp"
#include "quadcount/plan/count.hpp"
#include "machine/cpus.hpp"
#include "machine/proc.hpp"
#include "machine/highway.hpp"
#include "quadcount/methods/methods.hpp"
#include "quadcount/methods/ntt.hpp"
#include "quadcount/sort/radix_sort.hpp"
#include "quadcount/methods/sample.hpp"
#include "quadcount/base/parallel.hpp"
#include "tests/support/in_memory.hpp"
#include "io/input.hpp"
#include "io/invalid.hpp"
#include "io/output.hpp"
#include "io/shortage.hpp"
#include "tests/reference/quadcount_ref.hpp"
#include "quadcount/records.hpp"
#include "quadcount/methods/slice_kernels.hpp"
#include "quadcount/sort/sort.hpp"
#include "quadcount/stream.hpp"
#include "quadcount/sum.hpp"
#include "tests/support/threads.hpp"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sched.h>
#include <sys/resource.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include "tests/unit/quadcount_tests.hpp"

namespace {

using namespace quadcount_tests;

// Every sort path, on lists at the edges of the short sorts' lengths (16
// vectors), and longer ones (a radix sort from 128 keys below calibrate_from), with
// Highway's library loaded when it is first needed.
TEST(Sort, EveryPathSortsWithTheLibraryLoaded)
{
    std::mt19937_64 rng(12);
    for (std::size_t n : {0u, 1u, 2u, 3u, 17u, 20u, 63u, 64u, 65u, 127u, 128u, 129u, 255u, 256u, 257u, 1000u, 40000u}) {
        List keys(n);
        for (auto& x : keys) x = n % 2 ? random_element(rng) : static_cast<std::int32_t>(rng() % 5);  // or many equal
        List want = keys;
        std::sort(want.begin(), want.end());
        for (std::int64_t path : sort_paths) {
            List got = keys;
            quadcount::sort_ascending(got, path);
            ASSERT_EQ(got, want) << quadcount::path_name(path) << " n " << n;
        }
        List got = keys;
        quadcount::sort_ascending(got);
        ASSERT_EQ(got, want) << "the chosen path, n " << n;
    }
    EXPECT_TRUE(quadcount::vector_sort_loaded());
    // A path that is none (two targets at once), forced, is refused, for the sort and for
    // the count by slices alike.
    List keys(100, 1);
    EXPECT_THROW(quadcount::sort_ascending(keys, std::int64_t{3}), std::invalid_argument);
    EXPECT_THROW(quadcount::slices::kernels(std::int64_t{3}), std::invalid_argument);
}

// The radix sort on 64-bit keys (the sample's) of every span, from one value
// to the whole range, offset anywhere: each span ends its passes elsewhere.
TEST(Sort, RadixSortsKeysOfEverySpan)
{
    std::mt19937_64 rng(13);
    std::vector<std::int64_t> scratch;
    for (unsigned bits = 0; bits <= 64; ++bits) {
        for (std::size_t n : {2u, 3u, 300u, 5000u}) {
            std::vector<std::int64_t> keys(n);
            const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
            const auto base = static_cast<std::int64_t>(bits == 64 ? 0 : rng() & ~mask);
            for (auto& k : keys) k = static_cast<std::int64_t>(static_cast<std::uint64_t>(base) + (rng() & mask));
            if (bits == 64) keys[0] = INT64_MIN, keys[1] = INT64_MAX;
            std::vector<std::int64_t> want = keys;
            std::sort(want.begin(), want.end());
            quadcount::radix_sort(std::span<std::int64_t>(keys), scratch);
            ASSERT_EQ(keys, want) << bits << " bits, n " << n;
        }
    }
}

// The targets found without Highway's library are those the library finds,
// among the ones the paths here are compiled for.
TEST(Cpu, TargetsAsHighwaysLibraryFindsThem)
{
    constexpr std::int64_t mirrored =
        HWY_AVX3 | HWY_AVX2 | HWY_SSE4 | HWY_SSSE3 | HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128;
    hwy::DisableTargets(0);  // undoes any sort's choice of a path
    EXPECT_EQ(machine::highway_paths() & mirrored, hwy::SupportedTargets() & mirrored);
    EXPECT_NE(machine::highway_paths() & HWY_STATIC_TARGET, 0);
}

}  // namespace
