// The status line of a long count; see status.hpp.
#include "status.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quadcount {

namespace {

// Writes all of text to standard error; a failure there is not the count's.
void show(const char* text, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The signals that stop the program while a status line is shown: each
// erases the line, then takes its way as before (by default, ends the
// program by that signal). Where one was ignored, as nohup ignores SIGHUP,
// it stays ignored.
constexpr int stopping[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction before[std::size(stopping)];
volatile std::sig_atomic_t line_shown = 0;

void erase_and_stop(int sig)
{
    if (line_shown) show("\r\033[K", 4);
    for (std::size_t i = 0; i < std::size(stopping); ++i)
        if (stopping[i] == sig) sigaction(sig, &before[i], nullptr);
    raise(sig);
}

void catch_stops()
{
    for (std::size_t i = 0; i < std::size(stopping); ++i) {
        struct sigaction erase {};
        erase.sa_handler = erase_and_stop;
        sigemptyset(&erase.sa_mask);
        erase.sa_flags = SA_RESETHAND;
        sigaction(stopping[i], nullptr, &before[i]);
        if (before[i].sa_handler != SIG_IGN) sigaction(stopping[i], &erase, nullptr);
    }
}

void release_stops()
{
    for (std::size_t i = 0; i < std::size(stopping); ++i)
        if (before[i].sa_handler != SIG_IGN) sigaction(stopping[i], &before[i], nullptr);
}

// The terminal's width now, or 80 where it cannot be told.
std::size_t columns()
{
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

}  // namespace

// The line shown now: the newest (keep() writes only its own).
std::mutex lines;
StatusLine* newest = nullptr;

StatusLine::StatusLine(Text text, double after) : text_(std::move(text)), after_(after)
{
    if (!text_ || !isatty(STDERR_FILENO)) return;
    {
        std::lock_guard lock(lines);
        hidden_ = newest;
        newest = this;
    }
    if (hidden_ == nullptr) catch_stops();
    try {
        writer_ = std::thread([this] { keep(); });
    } catch (...) {
        std::lock_guard lock(lines);  // no thread, no line: the count goes on
        newest = hidden_;
        if (hidden_ == nullptr) release_stops();
    }
}

StatusLine::StatusLine(std::uint64_t record, double seconds, const Progress& progress)
    : StatusLine(seconds <= 1 ? Text() : Text([record, &progress](double elapsed) {
                     const double share = progress.share();
                     char text[160];
                     if (share > 0.01)
                         std::snprintf(text, sizeof text,
                                       "quadcount: record %llu: %.0f%% done, %.1f s elapsed, about %.0f s left",
                                       static_cast<unsigned long long>(record), 100 * share, elapsed,
                                       elapsed * (1 - share) / share + 0.5);
                     else
                         std::snprintf(text, sizeof text, "quadcount: record %llu: %.1f s elapsed",
                                       static_cast<unsigned long long>(record), elapsed);
                     return std::string(text);
                 }),
                 0)
{
}

StatusLine::~StatusLine()
{
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    done_.notify_one();
    writer_.join();
    std::lock_guard lock(lines);
    newest = hidden_;
    if (hidden_ == nullptr) release_stops();
}

void StatusLine::keep()
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::unique_lock lock(m_);
    bool shown = false;
    while (!done_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; })) {
        const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (elapsed < after_) continue;
        std::lock_guard showing(lines);
        if (newest != this) continue;  // a newer line shows
        std::string text(1, '\r');
        text += text_(elapsed);
        // Three columns short of the width: the cursor never wraps, even
        // when the terminal echoes a typed Ctrl-C as "^C" after the line, so
        // the erase on SIGINT finds the line on the row where it is.
        text.resize(1 + std::min(text.size() - 1, std::max<std::size_t>(columns(), 3) - 3));
        text += "\033[K";
        show(text.data(), text.size());
        shown = true;
        line_shown = 1;
    }
    std::lock_guard showing(lines);
    if (shown && newest == this) {
        line_shown = 0;
        show("\r\033[K", 4);  // erased: the answer follows on a clean line
    }
}

}  // namespace quadcount
