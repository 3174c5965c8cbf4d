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
#pragma once

#include "quadcount/base/progress.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <mutex>
#include <thread>

namespace quadcount {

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
