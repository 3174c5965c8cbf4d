// Sorting 32-bit keys, ascending: a sorting network in registers for lists
// of up to 16 vectors (short_sort.hpp), std::sort below `radix_from` keys,
// a radix sort (radix_sort.hpp) below `calibrate_from`, and Highway's
// vqsort from there, on the vector path that is fastest on this processor.
// vqsort comes in a plugin of ours, loaded at the first sort that takes it
// (vqsort_plugin.hpp).
// Cost: O(n) a key for the radix sort, O(n log n) otherwise.
// Tested: every path against std::sort at the edges of each length, with
// and without the plugin (tests/unit/test_quadcount_sort.cpp).
// Gain: 4 x 32,000 wide read and sorted in 0.42x the time of std::sort
// (docs/PERFORMANCE.md, "Sorting the lists").
//
// vqsort would take the widest path the processor has, and that is not
// always the fastest: its AVX-512 paths store through vpcompressd, which
// some processors run in microcode, 7x slower than their AVX2 path. So the first
// sort of at least `calibrate_from` keys times every path the processor has
// on the same 8,192 random keys, best of two, and keeps the fastest for the
// rest of the process; it costs about a millisecond. A path can also be forced, for tests and benchmarks; it holds for the
// sorting network too.
//
// vqsort's path is a setting of the whole process: sorts run on one thread
// at a time, while no other thread runs Highway code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quadcount {

constexpr std::size_t calibrate_from = std::size_t{1} << 15;
// The radix sort takes lists from 128 keys, where it starts to beat
// std::sort; vqsort from 32 Ki, where its loading pays for itself on one
// record (docs/PERFORMANCE.md, "Sorting the lists").
constexpr std::size_t radix_from = 128;

// Those of them that sort, widest first.
std::vector<std::int64_t> sort_paths();
// The path chosen by timing them (timed on the first call).
std::int64_t fastest_sort_path();
std::string path_name(std::int64_t path);

// Whether the plugin loads (loading it now if not yet); without it every
// sort is std::sort, and the first long one says so on standard error.
bool vector_sort_loaded();
// For --version: which sort long lists get, and from where, or why not.
std::string vector_sort_state();

// Sorts `keys` ascending; `path` 0 chooses as above, otherwise it is one of
// sort_paths() (any other is std::invalid_argument).
void sort_ascending(std::span<std::int32_t> keys, std::int64_t path = 0);

}  // namespace quadcount
