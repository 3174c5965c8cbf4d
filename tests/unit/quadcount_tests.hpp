// What the quadcount tests share: a brute-force count, random elements,
// budgets and lists at the edges, every method, and every vector path.
#pragma once

#include "quadcount/plan/count.hpp"
#include "quadcount/methods/methods.hpp"
#include "quadcount/sort/sort.hpp"
#include "tests/support/threads.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace quadcount_tests {

using quadcount::List;

using quadcount::Method;

using quadcount::u128;

using quadcount::Wide;

using testing_support::threads;

__extension__ typedef __int128 i128;

// Every pick, every running total checked, in 128-bit arithmetic.
inline u128 brute(const std::array<List, 4>& l, std::int64_t Limit)
{
    u128 n = 0;
    for (i128 x1 : l[0])
        for (i128 x2 : l[1])
            for (i128 x3 : l[2])
                for (i128 x4 : l[3]) n += x1 + x2 <= Limit && x1 + x2 + x3 <= Limit && x1 + x2 + x3 + x4 <= Limit;
    return n;
}

inline std::int32_t random_element(std::mt19937_64& rng)
{
    switch (rng() % 4) {
    case 0: return static_cast<std::int32_t>(rng() % 11) - 5;  // many duplicates
    case 1: return rng() % 2 ? INT32_MIN : INT32_MAX;
    case 2: return static_cast<std::int32_t>(rng() % 2001) - 1000;
    default: return static_cast<std::int32_t>(rng());
    }
}

inline std::int64_t random_limit(std::mt19937_64& rng)
{
    switch (rng() % 5) {
    case 0: return static_cast<std::int64_t>(rng() % 41) - 20;
    case 1: return rng() % 2 ? INT64_MIN : INT64_MAX;
    case 2: {  // within a few 2^32 of either end
        std::int64_t near = static_cast<std::int64_t>(rng() % 5) << 32;
        return rng() % 2 ? INT64_MIN + near : INT64_MAX - near;
    }
    case 3: return static_cast<std::int64_t>(rng() % (1ULL << 34)) - (1LL << 33);
    default: return static_cast<std::int64_t>(rng());
    }
}

inline const Method every_method[] = {Method::cheapest,       Method::slices,     Method::by_heads,
                                      Method::by_tails,       Method::histograms, Method::histogram_heads,
                                      Method::histogram_tails};

// Every vector path for sorting and for counting by slices, in turn.
inline const std::vector<std::int64_t> sort_paths = quadcount::sort_paths(), slice_paths = quadcount::slice_paths();

// Lists of `n` values in [lo, hi].
inline List random_list(std::mt19937_64& rng, std::size_t n, std::int32_t lo, std::int32_t hi)
{
    List l(n);
    for (auto& x : l) x = lo + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
    return l;
}

// Sets the process's address space limit to `bytes`, keeping the old one
// in `old`; false, changing nothing, where the limit does not take (a hard
// limit below it, or an emulator that keeps limits to itself).
inline bool limit_address_space(std::uint64_t bytes, rlimit& old)
{
    if (getrlimit(RLIMIT_AS, &old) != 0 || (old.rlim_max != RLIM_INFINITY && old.rlim_max < bytes)) return false;
    rlimit tight = old, now{};
    tight.rlim_cur = bytes;
    if (setrlimit(RLIMIT_AS, &tight) != 0) return false;
    if (getrlimit(RLIMIT_AS, &now) == 0 && now.rlim_cur == bytes) return true;
    setrlimit(RLIMIT_AS, &old);
    return false;
}

// The address space the process maps now, as the kernel reports it (VmSize,
// in KiB).
inline std::uint64_t mapped()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

}  // namespace quadcount_tests
