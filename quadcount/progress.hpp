// A status line for a long count: while a record estimated to take more
// than about a second is counted, and standard error is a terminal, one
// line there shows the record's number, the share of its work done, the
// time elapsed and an estimate of the time left; and a run of records
// that takes more than a second shows the records answered and the input
// read. Rewritten in place four times a second, cut to three columns less
// than the terminal's width as it is at each update (room for the echo of a
// typed ^C), and erased when the count ends. SIGINT, SIGTERM or SIGHUP erase it too, and
// then stop the program as they would have. Nothing is written when
// standard error is not a terminal.
//
// A count reports its work to a Progress it is handed, where there is one:
// expect() with the units of work the count will take, advance() as units
// are done, each try of the count afresh (restart()). Both are cheap; the
// free expect() and advance() take a null pointer for "no one is watching".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <mutex>
#include <thread>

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

// Keeps a status line on standard error for its lifetime, where that is a
// terminal: text(elapsed seconds), from `after` seconds on. Lines nest: the
// newest shows, and the one it hides comes back when it ends.
class StatusLine {
public:
    using Text = std::function<std::string(double elapsed)>;
    StatusLine(Text text, double after);
    // The line of record `record`: its share done and the time left, shown
    // at once when `seconds` (its estimated time) is above a second.
    StatusLine(std::uint64_t record, double seconds, const Progress& progress);
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Whether the line is kept, so that the count should report to it.
    bool shown() const { return writer_.joinable(); }

private:
    void keep();

    Text text_;
    double after_;
    StatusLine* hidden_ = nullptr;  // the line this one hides
    std::mutex m_;
    std::condition_variable done_;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace quadcount
