// Buffered standard input for the filters, read the way formatted stream
// extraction reads it.
//
// Bytes arrive in large blocks and are parsed in place. Whitespace is space,
// \t, \n, \v, \f and \r; every other byte, NUL and bytes above 127 included,
// belongs to a token. Before every blocking read the paired Output is
// flushed, so each answer is out before the program waits for the next case.
// End of input is final: once a read has returned nothing, none follows.
// A read that fails ends the program with "<name>: read error: <reason>".
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <span>
#include <string_view>

namespace io {

class Fingerprint;
class Output;

class Input {
public:
    // Reads the descriptor; flushes `before_wait` (if any) before each read.
    Input(int fd, Output* before_wait);
    // Serves `data` in pieces of at most `chunk` bytes (tests, fuzzing).
    Input(std::string_view data, std::size_t chunk);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The next maximal run of non-whitespace bytes, or an empty span at the
    // end of input. It may be changed in place and stays valid until the
    // next call. At least `slack` bytes past its end may be read, and so
    // past the end of window().
    std::span<char> token();
    static constexpr std::size_t slack = 64;
    // So many bytes before the window (and so before any token) are readable.
    static constexpr std::size_t front = 8;

    // A token for a caller that need not hold it whole. With `more` false,
    // like token(); but a token that reaches `part_limit` bytes comes in
    // parts of about that size, consumed as they are handed over, while
    // `more` stays true; called again with `more` true, the next part follows
    // (the last may be empty). Memory then stays bounded, whatever the length.
    std::span<char> part(bool& more);
    // (Never below 16 bytes, so a token handed over in parts is never short.)
    void set_part_limit(std::size_t bytes) { part_limit_ = std::max<std::size_t>(bytes, 16); }
    // Calls hook(context) before a read from the descriptor that would wait
    // (no byte at hand yet), before `before_wait` is flushed: a caller with
    // answers still being made finishes them there. A read whose bytes are
    // at hand calls nothing. Null: none.
    void before_waiting(void (*hook)(void*), void* context)
    {
        wait_hook_ = hook;
        wait_context_ = context;
    }
    // Hands every part that part() returns, from now on, to watcher(context,
    // part) as well; a null watcher stops it.
    using Watcher = void (*)(void* context, std::span<const char> part);
    void watch(Watcher watcher, void* context)
    {
        watcher_ = watcher;
        watch_context_ = context;
    }

    // The start of the next token, for a caller that checks what read()
    // will see: whitespace skipped (as read() would skip it), then up to
    // `most` bytes of the token, read in where needed; nothing is consumed.
    // Valid until the next read of any kind. Empty at the end of input.
    std::string_view ahead(std::size_t most);

    // Reads one integer as stream extraction does: leading whitespace
    // skipped, an optional '+' or '-', then decimal digits up to the first
    // byte that cannot continue them. On success stores the value and
    // returns true. Failure is sticky: once a read has failed, or a number
    // has ended at the end of input, every later read fails. A failed read
    // stores 0 when no digits were found, the nearest limit of the type when
    // the value is out of range, and nothing when it met the end of input or
    // came after a failure.
    bool read(std::int64_t& value);
    bool read(std::int32_t& value);
    // Reads past n numbers as n calls of read(value) would, but converts
    // only the last: a number that is a token of at most nine digits, with
    // an optional sign, is checked and passed over. Returns how many reads
    // succeeded; `value` is left as those reads would leave it.
    std::uint64_t skip(std::uint64_t n, std::int32_t& value);
    bool failed() const { return failed_; }
    // The bytes read from the source so far; any thread may ask.
    std::uint64_t bytes_read() const { return bytes_read_.load(std::memory_order_relaxed); }

    // Adds every byte consumed from now on to `print` (none: stops). The
    // bytes are added as the buffer moves past them; consumed() adds the
    // rest, up to the last byte consumed, and returns it.
    void fingerprint(Fingerprint* print)
    {
        print_ = print;
        printed_ = anchor_;
    }
    const Fingerprint& consumed();

    // The bytes read but not yet consumed, for a caller that scans them in
    // place, and how many of them it has consumed. The window may be changed
    // in place; its bytes stay valid until the next read of any kind.
    std::span<char> window() { return {buf_ + pos_, end_ - pos_}; }
    void consume(std::size_t n)
    {
        pos_ += n;
        anchor_ = pos_;
    }

private:
    enum class Scan { ok, stored_failure, no_store };
    Scan scan(std::int64_t& value);

    // Next byte as 0..255 without consuming it, or -1 at the end of input.
    int peek()
    {
        if (pos_ == end_ && !refill()) return -1;
        return static_cast<unsigned char>(buf_[pos_]);
    }
    bool skip_space();
    std::span<char> next_token(bool& more, std::size_t limit);
    // Makes room and reads more bytes after end_; false at the end of input.
    bool refill();

    int fd_ = -1;
    Output* before_wait_ = nullptr;
    std::string_view data_;
    std::size_t chunk_ = 0;

    char* buf_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;     // next unread byte
    std::size_t end_ = 0;     // end of the bytes read so far
    std::size_t anchor_ = 0;  // start of the token being read; kept on refill
    std::size_t part_limit_ = std::size_t{1} << 20;
    Watcher watcher_ = nullptr;
    void (*wait_hook_)(void*) = nullptr;
    void* wait_context_ = nullptr;
    Fingerprint* print_ = nullptr;
    std::size_t printed_ = 0;  // the bytes before it are in print_
    void* watch_context_ = nullptr;
    std::atomic<std::uint64_t> bytes_read_{0};
    bool ended_ = false;   // the source has reported its end
    bool at_end_ = false;  // a number ended at the end of input
    bool failed_ = false;
};

// Whitespace as the C locale classifies it.
constexpr bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A number of at most nine digits at p, with an optional sign, that ends
// before `end` at a byte that is not a digit: such a number always fits 32
// bits and reads as extraction would read it. Stores it and returns the
// position after its digits, or returns null (storing nothing) for anything
// else.
inline const char* short_number(const char* p, const char* end, std::int32_t& value)
{
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* digits = p;
    std::int32_t v = 0;
    for (; p < end && p - digits < 9 && *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
    if (p == digits || p == end || (*p >= '0' && *p <= '9')) return nullptr;
    value = negative ? -v : v;
    return p;
}

// The first whitespace byte in [p, end), or end. Tokens are mostly short runs
// of digits, so sixteen bytes at a time are tested for a byte below 0x21,
// without a branch on where it lies; the lowest flagged byte is the first
// such byte, and only it needs a closer look. Gain: sumplus on one number
// of 10^8 digits 0.92x the time of a byte at a time (docs/PERFORMANCE.md,
// "Input, output and `--invalid`").
inline char* find_space(char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    constexpr bool little = std::endian::native == std::endian::little;
    auto below_0x21 = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return (w - ones * 0x21) & ~w & highs;
    };
    auto first = [](std::uint64_t flags) {
        return static_cast<std::size_t>(little ? std::countr_zero(flags) : std::countl_zero(flags)) / 8;
    };
    while (end - p >= 16) {
        std::uint64_t low = below_0x21(p), high = below_0x21(p + 8);
        if ((low | high) == 0) {
            p += 16;
            continue;
        }
        p += low != 0 ? first(low) : 8 + first(high);
        if (is_space(static_cast<unsigned char>(*p))) return p;
        ++p;  // a control byte that is not whitespace belongs to the token
    }
    while (p < end && !is_space(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace io
