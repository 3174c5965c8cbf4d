// Fuzz target: summinus against the std::string design.
#include "tests/reference/digits_ref.hpp"
#include "fuzz_target.hpp"
#include "summinus/lower.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The third input byte picks one vector path, or the checked reading when it lands one past
    // the last.
    auto program = fuzz::on_a_path(data, size, summinus::run_on, summinus::run);
    return fuzz::differential(data, size, program, [](std::istream& in, std::ostream& out) {
        reference::summinus(in, out);
        // Never declines, so every input is compared.
        return true;
    });
}
