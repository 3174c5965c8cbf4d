// The memory budget; see budget.hpp.
#include "budget.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace quadcount {

namespace {

// Less, never below 0.
std::uint64_t less(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

std::string in_units(double bytes)
{
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t u = 0;
    // Divides by 1024 until under 1024 or at PiB, the last unit: 1,572,864 bytes divides twice to
    // 1.5, giving MiB.
    for (; bytes >= 1024 && u + 1 < std::size(units); ++u) bytes /= 1024;
    char text[32];
    // One decimal only under 10 of a unit above bytes: "1.5 MiB", but "37 MiB" and "512 bytes".
    std::snprintf(text, sizeof text, bytes < 10 && u > 0 ? "%.1f %s" : "%.0f %s", bytes, units[u]);
    return text;
}

std::string shortage(std::uint64_t record, double needed, const machine::Room& room, const char* what)
{
    std::string text = "record " + std::to_string(record) + " needs about " + in_units(needed) + what;
    // The smallest of the three limits binds; where all are unlimited, no room figure is added.
    std::uint64_t least = std::min({room.address_space, room.cgroup, room.available});
    if (least == machine::Room::unlimited) return text;
    // On a tie, the address space is named before the cgroup.
    const char* binds = least == room.address_space ? "its address space left under ulimit -v"
                        : least == room.cgroup      ? "its cgroup's memory.max"
                                                    : "the machine's available memory";
    return text + ", and the process may have " + in_units(double(least)) + " (" + binds + ")";
}

unsigned threads_within(std::uint64_t address_space, unsigned wanted)
{
    // Stacks may take an eighth of the address space: 64 MiB leaves 8 MiB, so 16 threads.
    std::uint64_t fit = address_space / 8 / thread_bytes;
    // A wanted count of 0 counts as 1, so the result is never 0.
    return static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, std::max(wanted, 1u)));
}

std::uint64_t budget(const machine::Room& room, std::uint64_t most, unsigned threads)
{
    std::uint64_t address_space = room.address_space;
    // The stacks come out of the address space first, floored at 0.
    if (address_space != machine::Room::unlimited) address_space = less(address_space, threads * thread_bytes);
    std::uint64_t least = std::min({address_space, room.cgroup, room.available});
    // Half of the least room; the unlimited value itself is not halved.
    return std::min(most, least == machine::Room::unlimited ? least : least / 2);
}

}  // namespace quadcount
