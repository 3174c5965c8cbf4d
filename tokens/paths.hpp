// The vector paths of the digit filters' token loop, and the choice between
// them, made here alone.
//
// `portable` answers a token at a time and runs everywhere. `avx2` answers
// every token of a block of 64 fit bytes at once, with 32-byte vectors.
// Every path gives the same bytes.
// Tested: every path the processor has, each forced, against the
// straightforward design (tests/unit/test_digits.cpp) and by fuzzing.
// Cost: O(1) a byte; the avx2 path's block costs the same however many
// tokens it holds.
// Gain: the avx2 path on 10^7 numbers of 1-4 digits, sumplus 0.73x the
// time of the portable one, summinus 0.56x; 64-byte vectors were no faster
// (docs/PERFORMANCE.md, "The digit filters").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace io {
class Complaints;
class Input;
class Output;
}  // namespace io

namespace tokens {

enum class Path { portable, avx2 };

// The paths this processor can run, portable first.
std::vector<Path> paths();
// The path the filters take: the widest this processor can run.
Path best_path();
std::string_view path_name(Path path);
// For --version: the path taken, and those the processor has.
std::string about();

// The whole digit filter `name` (program.cpp): io::filter_main() with
// `usage`, about() and run(in, out, complaints).
int filter_main(int argc, char** argv, std::string_view name, std::string_view usage,
                void (*run)(io::Input&, io::Output&, io::Complaints&));

}  // namespace tokens
