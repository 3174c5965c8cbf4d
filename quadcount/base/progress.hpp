// The work a count has done: a count reports to a Progress it is handed,
// where there is one: expect() with the units of work the count will take,
// advance() as units are done, each try of the count afresh (restart()).
// Both are cheap; the free expect() and advance() take a null pointer for
// "no one is watching". The status line (quadcount/status.hpp) reads it.
#pragma once

#include <atomic>
#include <cstdint>

namespace quadcount {

class Progress {
public:
    void expect(std::uint64_t units) { expected_.fetch_add(units, std::memory_order_relaxed); }
    void advance(std::uint64_t units) { done_.fetch_add(units, std::memory_order_relaxed); }
    // Back to nothing done or expected: a count tried again starts afresh.
    void restart()
    {
        expected_ = 0;
        done_ = 0;
    }
    // The share of the expected work done, 0 to 1.
    double share() const
    {
        const std::uint64_t all = expected_.load(), now = done_.load();
        return all == 0 ? 0 : double(now < all ? now : all) / double(all);
    }

private:
    std::atomic<std::uint64_t> expected_{0}, done_{0};
};

inline void expect(Progress* progress, std::uint64_t units)
{
    if (progress != nullptr) progress->expect(units);
}
inline void advance(Progress* progress, std::uint64_t units)
{
    if (progress != nullptr) progress->advance(units);
}

}  // namespace quadcount
