// Fuzz target: sumplus against the prefix-sum design.
#include "tests/reference/digits_ref.hpp"
#include "fuzz_target.hpp"
#include "sumplus/rewrite.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Same selection as for summinus: the third byte chooses a vector path or, one past them, the
    // checked reading.
    auto program = fuzz::on_a_path(data, size, sumplus::run_on, sumplus::run);
    return fuzz::differential(data, size, program, [](std::istream& in, std::ostream& out) {
        reference::sumplus(in, out);
        // Every input reaches the comparison.
        return true;
    });
}
