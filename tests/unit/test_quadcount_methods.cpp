// quadcount: every counting method against brute force and one another,
// split in parts and on threads; the sides, the sample's cut, the transform.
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

TEST(CountPicks, EveryMethodAgreesWithBruteForce)
{
    std::mt19937_64 rng(20261208);
    for (int round = 0; round < 3000; ++round) {
        std::array<List, 4> lists;
        std::size_t most = round % 10 == 0 ? 14 : 6;
        bool narrow = round % 3 == 0;  // values the histogram methods can take
        for (auto& l : lists) {
            l.resize(rng() % (most + 1));
            for (auto& x : l) x = narrow ? static_cast<std::int32_t>(rng() % 61) - 30 : random_element(rng);
        }
        std::int64_t Limit = narrow && round % 2 ? static_cast<std::int64_t>(rng() % 121) - 60 : random_limit(rng);
        u128 want = brute(lists, Limit);
        for (Method method : every_method) {
            // Slices of one to five elements: a small record spans many.
            quadcount::Tuning tuning{.method = method,
                                     .slice_elements = 1 + rng() % 5,
                                     .threads = threads(1 + static_cast<unsigned>(rng() % 3)),
                                     .sort_path = sort_paths[round % sort_paths.size()],
                                     .count_path = slice_paths[round % slice_paths.size()]};
            auto copy = lists;
            ASSERT_TRUE(quadcount::count_picks(copy, Limit, tuning) == want)
                << "round " << round << " method " << static_cast<int>(method);
        }
    }
}

// A count split into parts: the n parts add up to the whole, for every
// method, split or answered whole by turn, on one to three threads.
TEST(CountPicks, PartsAddUpToTheWhole)
{
    std::mt19937_64 rng(28);
    for (int round = 0; round < 12; ++round) {
        std::array<List, 4> lists;
        for (auto& l : lists) {
            l.resize(1 + rng() % (round % 4 == 0 ? 8 : 300));
            for (auto& x : l) x = round % 3 ? random_element(rng) : static_cast<std::int32_t>(rng() % 200) - 50;
        }
        std::int64_t Limit = round % 3 ? random_limit(rng) : static_cast<std::int64_t>(rng() % 600) - 100;
        auto copy = lists;
        const u128 want = quadcount::count_picks(copy, Limit, {.method = Method::by_heads, .threads = 1});
        for (Method method : every_method)
            for (unsigned n : {1u, 2u, 3u, 7u, 64u}) {
                u128 sum = 0;
                const double split_from = round % 2 ? 0 : std::exp2(double(rng() % 24));  // alike in every part
                for (unsigned k = 0; k < n; ++k) {
                    copy = lists;
                    const quadcount::Tuning t{.method = method,
                                              .slice_elements = 1 + rng() % 4000,
                                              .threads = threads(1 + k % 3),
                                              .share = {k, n},
                                              .split_from = split_from};
                    const auto record = static_cast<std::uint64_t>(round);
                    const u128 part = quadcount::count_picks(copy, Limit, t, record);
                    // A part that reads past the record must be one that answers 0.
                    if (quadcount::goes_elsewhere({lists[0].size(), lists[1].size(), lists[2].size(), lists[3].size()},
                                                  t, record)) {
                        ASSERT_TRUE(part == 0) << "round " << round << " part " << k << " of " << n;
                    }
                    sum += part;
                }
                ASSERT_TRUE(sum == want) << "round " << round << " method " << static_cast<int>(method) << " parts "
                                         << n;
            }
    }
}

// Lists too long for brute force: the methods against one another, on many
// threads, with values spread narrow (many equal) and wide.
TEST(CountPicks, EveryMethodAgreesOnLargerLists)
{
    std::mt19937_64 rng(8);
    for (int round = 0; round < 24; ++round) {
        std::int32_t spread = round % 2 ? 1000 : 1'000'000'000;
        std::array<List, 4> lists;
        for (auto& l : lists) {
            l.resize(50 + rng() % 250);
            for (auto& x : l) x = static_cast<std::int32_t>(rng() % (2 * spread + 1)) - spread / 4;
        }
        std::int64_t Limit = static_cast<std::int64_t>(rng() % (6 * std::uint64_t(spread)));
        auto copy = lists;
        u128 want = quadcount::count_picks(copy, Limit, {.method = Method::by_heads, .threads = 1});
        for (Method method : every_method) {
            copy = lists;
            quadcount::Tuning tuning{.method = method,
                                     .slice_elements = 1 + rng() % 4000,
                                     .threads = threads(4),
                                     .count_path = slice_paths[round % slice_paths.size()]};
            ASSERT_TRUE(quadcount::count_picks(copy, Limit, tuning) == want)
                << "round " << round << " method " << static_cast<int>(method);
        }
    }
}

TEST(CountPicks, SmallRecordsByEveryMethod)
{
    struct {
        std::array<List, 4> lists;
        std::int64_t Limit;
        u128 want;
    } cases[] = {
        {{List{0}, List{10}, List{-5}, List{0}}, 5, 0},   // over after two picks, not after four
        {{List{5}, List{-5}, List{0}, List{0}}, 0, 1},    // the first pick alone is not checked
        {{List{1, 1}, List{1}, List{1}, List{0}}, 3, 2},  // equal values are distinct picks
        // Tails far below 0 count as 0, at the top of the value line.
        {{List{0, 1, 2}, List{0, 3}, List{INT32_MIN, -1'000'000'000, 3}, List{0, 1}}, 5, 29},
        {{List{0, 1, 2}, List{0, 3}, List{INT32_MIN, -1'000'000'000, 3}, List{0, 1}}, 3, 17},
    };
    for (const auto& c : cases)
        for (Method method : every_method)
            for (std::int64_t path : slice_paths) {
                auto lists = c.lists;
                EXPECT_TRUE(quadcount::count_picks(lists, c.Limit, {.method = method, .count_path = path}) == c.want)
                    << "Limit " << c.Limit << " method " << static_cast<int>(method) << " path " << path;
            }
}

// A side's values at most v, row by row and in all, by bisection and by the
// walk (lists from 64 values), floored or not: as brute force counts them.
TEST(Sides, AtMostAsBruteForce)
{
    std::mt19937_64 rng(5);
    for (int round = 0; round < 200; ++round) {
        List a = random_list(rng, 1 + rng() % 200, -40, 40), b = random_list(rng, 1 + rng() % 200, -40, 40);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        const quadcount::Side side(a, b, round % 2 == 1);
        for (std::int64_t v = -90; v <= 90; v += 1 + static_cast<std::int64_t>(rng() % 3)) {
            std::uint64_t want = 0;
            std::vector<std::uint64_t> by_row(side.rows.size());
            side.at_most_by_row(v, [&](std::size_t i, std::uint64_t n) { by_row[i] = n; });
            for (std::size_t i = 0; i < side.rows.size(); ++i) {
                std::uint64_t row = 0;
                for (std::int32_t y : side.cols) row += side.value(side.rows[i], y) <= v;
                ASSERT_EQ(by_row[i], row) << "round " << round << " v " << v << " row " << i;
                want += row;
            }
            ASSERT_EQ(side.at_most(v), want) << "round " << round << " v " << v;
        }
    }
}

// The cut weighs a sparse stretch of the line more, the larger the slice:
// its heads and tails are counted in an array wider than their number, and
// a wider array costs more once it leaves the cache. So a line sparse on
// its left and dense on its right is cut further left for larger slices,
// and the stretches always cover the line in order.
TEST(Sample, SparseStretchesWeighMoreWithLargerSlices)
{
    std::vector<std::int32_t> zero{0}, heads, tails;
    for (std::int32_t v = 0; v < 400000; v += 100) heads.push_back(v);  // sparse
    for (std::int32_t v = 400000; v < 412000; ++v) heads.push_back(v);  // dense
    const std::int64_t Limit = 412000;
    for (auto it = heads.rbegin(); it != heads.rend(); ++it) tails.push_back(static_cast<std::int32_t>(Limit - *it));
    const quadcount::Side h(zero, heads, false), t(zero, tails, true);
    const quadcount::slices::Line line(h, t, Limit);
    std::int64_t before = line.end;
    for (std::uint64_t slice = quadcount::least_slice; slice <= (std::uint64_t{1} << 20); slice *= 2) {
        const quadcount::slices::Sample sample(h, t, Limit, line, 2, slice);
        const std::vector<std::int64_t> at = sample.cut(line.lo, line.end, 2);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_EQ(at.front(), line.lo);
        EXPECT_EQ(at.back(), line.end);
        EXPECT_LE(at[0], at[1]);
        EXPECT_LE(at[1], before) << "slice " << slice;
        before = at[1];
    }
    EXPECT_LT(before, 400000);  // the largest slices cut inside the sparse values
}

// The transform's entries are exact on either side of the bounds where it
// must take one more prime (2013265921, then 2013265921 x 754974721), and
// up to the largest entry two 32-bit bins can make.
TEST(Convolve, ExactAtThePrimeEdges)
{
    const std::uint64_t p1 = 2013265921, p2 = 754974721;
    const std::pair<std::uint32_t, std::uint32_t> edges[] = {
        {15u << 13, 1u << 14},
        {1, static_cast<std::uint32_t>(p1)},
        {static_cast<std::uint32_t>(p1), 755},
        {static_cast<std::uint32_t>(p1), static_cast<std::uint32_t>(p2)},
        {UINT32_MAX, UINT32_MAX}};
    std::mt19937_64 rng(3);
    for (int round = 0; round < 10; ++round) {
        auto [x, y] = edges[round / 2];
        std::size_t pad = round % 2 ? 300 : 0;  // alone, the entry is the bound itself
        std::vector<std::uint32_t> a(1 + rng() % (pad + 1)), b(1 + rng() % (pad + 1));
        a[rng() % a.size()] = x, b[rng() % b.size()] = y;  // the rest stays small
        for (auto* v : {&a, &b})
            for (auto& e : *v) e = e ? e : static_cast<std::uint32_t>(rng() % 3);
        std::vector<u128> want(a.size() + b.size() - 1);
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j) want[i + j] += u128{a[i]} * b[j];
        for (bool vectorized : {false, true}) {
            auto got = quadcount::convolve(a, b, threads(2), vectorized);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_TRUE(got[i] == want[i]) << x << " " << y << " at " << i << (vectorized ? " vectorized" : "");
        }
    }
}

// The longest transform the primes allow, 2^24, with entries past one prime:
// sparse inputs, so that the product is known without the transform.
TEST(Convolve, ExactAtTheLongestTransform)
{
    const std::size_t half = std::size_t{1} << 23;
    std::vector<std::uint32_t> a(half), b(half);
    std::mt19937_64 rng(24);
    for (auto* v : {&a, &b}) {
        (*v)[half - 1] = 123'456;
        for (int k = 0; k < 8; ++k) (*v)[rng() % half] = 100'000 + static_cast<std::uint32_t>(rng() % 100'000);
    }
    std::vector<std::size_t> ia, ib;
    for (std::size_t i = 0; i < half; ++i) {
        if (a[i] != 0) ia.push_back(i);
        if (b[i] != 0) ib.push_back(i);
    }
    std::vector<u128> want(2 * half - 1);
    for (std::size_t i : ia)
        for (std::size_t j : ib) want[i + j] += u128{a[i]} * b[j];
    auto got = quadcount::convolve(a, b, threads(2));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(got[i] == want[i]) << "at " << i;
}

// Millions of equal values in one bin: 9e12 heads equal to 0, past one prime.
TEST(CountPicks, ABinOfMillionsOfEqualValues)
{
    for (Method method : {Method::cheapest, Method::slices, Method::by_tails, Method::histograms,
                          Method::histogram_heads}) {  // the others visit every head
        std::array<List, 4> lists{List(3'000'000, 7), List(3'000'000, -7), List{0, 1}, List{-3, 0}};
        EXPECT_TRUE(quadcount::count_picks(lists, 0, {.method = method}) == u128{18'000'000'000'000})
            << static_cast<int>(method);
    }
}

}  // namespace
