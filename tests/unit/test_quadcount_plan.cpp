// quadcount: the plan of a count: the method a shape gets or is forced to,
// the tries after a shortage, and the memory budget against the room.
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

// Each typical shape gets a method of the kind that counts it in time that
// grows slowest: lopsided records a lookup by the long side, narrow values a
// histogram, wide values none.
TEST(CountPicks, TypicalShapesGetTheirKindOfMethod)
{
    std::mt19937_64 rng(15);
    auto list = [&](std::size_t n, std::int32_t lo, std::int32_t hi) { return random_list(rng, n, lo, hi); };
    const std::int32_t wide = 1'000'000'000;
    using M = Method;
    struct {
        std::array<List, 4> lists;
        std::int64_t Limit;
        std::vector<Method> fit;
    } cases[] = {
        {{list(2000, -wide, wide), list(2000, -wide, wide), list(2000, -wide, wide), list(2000, -wide, wide)},
         0,
         {M::slices, M::by_heads, M::by_tails}},
        {{list(2000, 0, 1000), list(2000, 0, 1000), list(2000, 0, 1000), list(2000, 0, 1000)},
         3900,
         {M::histograms, M::histogram_heads, M::histogram_tails}},
        {{list(100'000, -wide, wide), list(100'000, -wide, wide), list(1, -wide, wide), list(1, -wide, wide)},
         0,
         {M::by_tails}},
        {{list(1, -wide, wide), list(1, -wide, wide), list(100'000, -wide, wide), list(100'000, -wide, wide)},
         0,
         {M::by_heads}},
    };
    for (auto& c : cases) {
        quadcount::prepare(c.lists);
        Method got = quadcount::chosen(c.lists, c.Limit);
        EXPECT_NE(std::find(c.fit.begin(), c.fit.end(), got), c.fit.end()) << quadcount::method_name(got);
        // A method forced is the plan's, wherever it can count the record.
        for (Method forced : {M::slices, M::by_heads, M::by_tails})
            EXPECT_EQ(quadcount::make_plan(c.lists, c.Limit, {.method = forced}).method, forced);
    }
}

// What follows a shortage, each try made to run short in turn: every step
// asks for less memory than the one before (fewer threads, no histogram, or
// smaller slices), the steps end, and any step that succeeds counts right.
// Where only a far slower way would fit, out of memory at once.
TEST(CountPicks, ShortOfMemoryEachStepAsksLess)
{
    using quadcount::Attempt;
    std::mt19937_64 rng(16);
    std::array<List, 4> small, lopsided;  // narrow values; the second with 4 x 10^10 heads and tails
    for (std::size_t i = 0; i < 4; ++i) {
        small[i] = random_list(rng, 300, 0, 1000);
        lopsided[i] = random_list(rng, 200'000, 0, 1000);
    }
    quadcount::prepare(small);
    quadcount::prepare(lopsided);
    const u128 want = quadcount::count_ready(small, 1500, {.method = Method::by_heads});
    const machine::Room ample{}, none{0, 0, 0};
    auto histogram = [](const Attempt& a) {
        return a.method != Method::slices && a.method != Method::by_heads && a.method != Method::by_tails;
    };
    auto asks_less = [&](const Attempt& a, const Attempt& b) {
        return b.threads < a.threads || (histogram(a) && !histogram(b)) ||
               (a.method == b.method && b.threads == a.threads && b.slice_elements < a.slice_elements);
    };
    for (int failures = 0;; ++failures) {
        std::vector<Attempt> seen;
        auto note = [&](const Attempt& a) {
            seen.push_back(a);
            if (static_cast<int>(seen.size()) <= failures) throw std::bad_alloc();
        };
        bool counted = false;
        // Two threads, which start only where no try fails (not under an
        // emulator that cannot run them): after a shortage, tries take one.
        const unsigned two = failures == 0 ? threads(2) : 2;
        try {
            counted = quadcount::count_ready(small, 1500, {.threads = two, .room = ample}, note) == want;
            EXPECT_TRUE(counted) << "after " << failures << " shortages";
        } catch (const std::bad_alloc&) {
        }
        for (std::size_t k = 1; k < seen.size(); ++k)
            EXPECT_TRUE(asks_less(seen[k - 1], seen[k]))
                << quadcount::method_name(seen[k].method) << " after " << failures << " shortages";
        if (!counted) break;
        ASSERT_LT(failures, 40) << "the steps do not end";
    }
    // Slices would take far longer than the histograms: out of memory after
    // the histograms' steps alone.
    std::vector<Attempt> last;
    auto note = [&](const Attempt& a) {
        last.push_back(a);
        throw std::bad_alloc();
    };
    EXPECT_THROW(quadcount::count_ready(lopsided, 3000, {.threads = 2}, note), std::bad_alloc);
    for (const Attempt& a : last) EXPECT_TRUE(histogram(a)) << quadcount::method_name(a.method);
    // No room for a histogram: out of memory before any try, said with what
    // the record needs and what the room is.
    try {
        quadcount::chosen(lopsided, 3000, {.room = none}, 7);
        ADD_FAILURE() << "counted without room";
    } catch (const io::Shortage& e) {
        EXPECT_TRUE(
            std::regex_match(e.detail, std::regex("record 7 needs about [0-9.]+ [KMG]iB, and the process "
                                                  "may have 0 bytes \\(its address space left under ulimit -v\\)")))
            << e.detail;
    }
    EXPECT_NE(quadcount::chosen(lopsided, 3000, {.room = ample}), Method::slices);
}

// The plan's properties over random rooms: the working memory and the
// threads' stacks fit in the least room, never past the fixed figure; more
// room never plans less, more threads never more.
TEST(Budget, ThePlanFitsTheRoom)
{
    using machine::Room;
    constexpr std::uint64_t MiB = 1 << 20, most = 512 * MiB, none = machine::Room::unlimited;
    std::mt19937_64 rng(29);
    auto some_room = [&] {
        std::uint64_t r = rng() % 4;
        return r == 0 ? none : (rng() % (r == 1 ? 4 * MiB : 20000 * MiB));
    };
    EXPECT_EQ(quadcount::budget({none, none, none}, most, 64), most);  // nothing known: the fixed figure
    for (int i = 0; i < 20000; ++i) {
        const machine::Room room{some_room(), some_room(), some_room()};
        const unsigned threads = static_cast<unsigned>(rng() % 130);
        const std::uint64_t planned = quadcount::budget(room, most, threads);
        EXPECT_LE(planned, most);
        EXPECT_LE(planned, std::min(room.cgroup, room.available));
        if (room.address_space != none) {
            EXPECT_LE(planned + threads * quadcount::thread_bytes,
                      std::max(room.address_space, threads * quadcount::thread_bytes));
        }
        // At most half of the least room, past the stacks: the other half is
        // for what the plan does not count (the allocator, the input, the
        // answers).
        const std::uint64_t stacks = threads * quadcount::thread_bytes;
        const std::uint64_t space = room.address_space == none    ? none
                                    : room.address_space > stacks ? room.address_space - stacks
                                                                  : 0;
        const std::uint64_t least = std::min({space, room.cgroup, room.available});
        if (least != none) {
            EXPECT_LE(planned, least / 2);
        }
        machine::Room more = room;
        more.available = room.available == none ? none : room.available + rng() % (100 * MiB);
        EXPECT_GE(quadcount::budget(more, most, threads), planned);
        EXPECT_LE(quadcount::budget(room, most, threads + 1), planned);
        // The threads' stacks take at most an eighth of the address space.
        const unsigned wanted = static_cast<unsigned>(rng() % 200);
        const unsigned fit = quadcount::threads_within(room.address_space, wanted);
        EXPECT_GE(fit, 1u);
        EXPECT_LE(fit, std::max(wanted, 1u));
        if (fit > 1 && room.address_space != none) {
            EXPECT_LE(fit * quadcount::thread_bytes, room.address_space / 8);
        }
        if (room.address_space == none) {
            EXPECT_EQ(fit, std::max(wanted, 1u));
        }
    }
    EXPECT_EQ(machine::address_space_left(200 * MiB, "2560 17 3\n", 4096), 190 * MiB);  // pages, not bytes
    EXPECT_EQ(machine::address_space_left(200 * MiB, "", 4096), 200 * MiB);
    EXPECT_EQ(machine::address_space_left(MiB, "2560 17 3\n", 4096), 0u);
    EXPECT_EQ(machine::address_space_left(RLIM_INFINITY, "2560\n", 4096), none);
    EXPECT_EQ(machine::bytes_in("max\n"), none);
    EXPECT_EQ(machine::bytes_in("314572800\n"), 314572800u);
    EXPECT_EQ(machine::available_in("MemTotal:  2048 kB\nMemAvailable:    1024 kB\n"), 1024u * 1024);
    EXPECT_EQ(machine::available_in("MemTotal:  2048 kB\n"), none);
}

// The address space left under a real limit, against the kernel's own
// figure for what the process maps (VmSize, in KiB): so the pages are
// counted at the real page size.
TEST(Budget, AddressSpaceLeftUnderARealLimit)
{
    rlimit old{};
    const std::uint64_t room = 64 << 20;
    if (!limit_address_space(mapped() + room, old)) GTEST_SKIP() << "no address space limit can be set here";
    const std::uint64_t left = machine::address_space_room();
    setrlimit(RLIMIT_AS, &old);
    EXPECT_LE(left, room);
    EXPECT_GE(left, room - (8 << 20));  // what the process mapped in between
}

}  // namespace
