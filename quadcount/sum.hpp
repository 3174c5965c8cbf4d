// A count split into parts (quadcount --part=K/N): how a part frames its
// answers, and how --sum adds the parts up. Line i of every part's answers
// belongs to record i, and the record's count is the sum of those lines.
//
// A part's output is its answers between an opening and a closing line:
//
//   # quadcount 1.0.0 part 3/8
//   ...one answer a record...
//   # quadcount 1.0.0 part 3/8: 32 records, input 5f0c2a71d3e9b6a4 of 345678 bytes
//
// The closing line is written only when the part has read its input to the
// end (or to the sentinel, or to a header it cannot read): the number of
// records it answered, and a fingerprint of the bytes it read.
#pragma once

#include "quadcount/base/types.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace io {
class Fingerprint;
}

namespace quadcount {

std::string part_opening(Share share);
std::string part_closing(Share share, std::uint64_t records, const io::Fingerprint& input);

// What stops a sum: one line, naming the part at fault by its name.
struct SumFault {
    std::string what;
};

// The line-by-line sums of `parts`, each a part's output, exact at any
// length; `names` name them in faults. Refused, with the first fault found:
// a text that is no part's or is cut short or did not finish (no closing
// line), answers missing or added (not the closing line's count), a line
// that is not a count, and parts that do not belong together: made by
// another version, of another N or of another input, a part given twice or
// missing. Cost: linear in the bytes. Tested: tests/unit/test_quadcount_records.cpp,
// against the whole run and on each fault; tests/parts.sh, on real parts.
std::variant<std::string, SumFault> sum_parts(std::span<const std::string_view> parts,
                                              std::span<const std::string> names);

}  // namespace quadcount
