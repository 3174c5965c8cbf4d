// Whether the processor offers AVX2, asked in one place for the
// hand-written paths (the digit filters' block paths and the transform's
// eight-lane levels); read once. Highway's targets, for the paths it makes,
// are in highway.hpp.
#pragma once

namespace machine {

// AVX2, with the POPCNT its users take along; false off x86-64.
inline bool has_avx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return yes;
#else
    return false;
#endif
}

}  // namespace machine
