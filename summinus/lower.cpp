// lower_rightmost; see lower.hpp.
#include "lower.hpp"
#include "short.hpp"

#include "tokens/checked.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace summinus {

tokens::Line lower_rightmost(std::span<char> number)
{
    std::string_view whole(number.data(), number.size());
    std::size_t i = whole.find_last_not_of('0');
    if (i == std::string_view::npos) return {{}, whole};
    number[i] = static_cast<char>(static_cast<unsigned char>(number[i]) - 1);
    if (i == 0 && number[0] == '0') return {{}, whole.substr(0, 1)};  // "0"
    return {{}, whole};
}

char* lower_short(const char* t, std::size_t len, char* out) { return lower_short_inlined(t, len, out); }

void lower_streaming(io::Input& in, io::Output& out, std::span<char> part)
{
    bool held = false;           // a non-'0' byte is held back...
    char last = 0;               // ...this one
    bool last_is_first = false;  // ...standing at position 0
    std::uint64_t trailing = 0;  // '0' bytes after it (all so far, if none is held)
    bool more = true;
    for (bool first_part = true;; first_part = false) {
        std::string_view text(part.data(), part.size());
        std::size_t i = text.find_last_not_of('0');
        if (i == std::string_view::npos) {
            trailing += text.size();
        } else {
            if (held) out.put(last);
            out.repeat('0', trailing);
            out.write(text.substr(0, i));
            held = true;
            last = text[i];
            last_is_first = first_part && i == 0;
            trailing = text.size() - i - 1;
        }
        if (!more) break;
        part = in.part(more);
    }
    if (!held) {
        out.repeat('0', trailing);  // a token of zeros stays as it is
    } else {
        last = static_cast<char>(static_cast<unsigned char>(last) - 1);
        out.put(last);
        if (!(last_is_first && last == '0')) out.repeat('0', trailing);  // else the answer is "0"
    }
    out.put('\n');
}

namespace {

// Blocks of digits and '-', one whitespace byte apart, hold no sentinel and
// no token that begins with whitespace: their tokens skip those checks, and
// on a vector path are answered a block at a time. Gain: the lean token
// path 0.91x the time on 10^7 numbers of 1-4 digits (docs/PERFORMANCE.md,
// "The digit filters").
struct Lean {
    std::uint64_t unfit(const tokens::Bytes64& b, std::uint64_t starts) const { return summinus::unfit(b, starts); }
    char* operator()(const char* t, std::size_t len, char* out) const { return lower_short_inlined<true>(t, len, out); }
    char* (*block)(const char*, std::ptrdiff_t, char*, std::size_t&, tokens::Bytes64&);
};

}  // namespace

void run_on(tokens::Path path, io::Input& in, io::Output& out)
{
    tokens::answer_tokens(
        in, out, [](const char* t, std::size_t size, char* line) { return lower_short_inlined(t, size, line); },
        lower_rightmost, lower_streaming, Lean{path == tokens::Path::avx2 ? lower_block_avx2 : nullptr});
}

void run(io::Input& in, io::Output& out) { run_on(tokens::best_path(), in, out); }

void run(io::Input& in, io::Output& out, io::Complaints& complaints)
{
    if (!complaints.on()) return run(in, out);
    tokens::answer_checked(in, out, lower_rightmost, lower_streaming, {.signed_ = false, .zero = false}, complaints);
}

}  // namespace summinus
