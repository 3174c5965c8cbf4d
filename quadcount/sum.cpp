// A split count's parts: their frame and their sum; see sum.hpp.
#include "sum.hpp"

#include "io/fingerprint.hpp"
#include "io/filter.hpp"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace quadcount {

namespace {

// Both part_opening and take_apart use this prefix, so a closing line written here parses back
// there.
constexpr std::string_view lead = "# quadcount ";

// A part's output, taken apart.
struct Part {
    // Every later check refers to this first line, which is kept without its newline: the closing
    // line must begin with it, and the answers begin just after it.
    std::string_view opening;  // its first line, without the newline
    std::string_view version;
    unsigned k = 0, n = 0;
    std::uint64_t records = 0;
    std::string_view input;    // "FINGERPRINT of BYTES bytes"
    std::string_view answers;  // the lines between, each ended by a newline
};

// A decimal number as the parts write it: digits, no sign, no leading zero.
template <class Value>
bool number(std::string_view text, Value& value)
{
    // A leading '-' or '+' is refused here, before from_chars sees it; "0" passes but "07" does
    // not.
    if (text.empty() || (text[0] == '0' && text.size() > 1) || text[0] < '0' || text[0] > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large for `Value` gives result_out_of_range and fails. Trailing bytes fail
    // because `end` stops short.
    return error == std::errc() && end == text.data() + text.size();
}

// Takes `text` apart into `p`; or says what is wrong with it.
std::string take_apart(std::string_view text, Part& p)
{
    if (text.empty()) return "is empty: no part's output";
    if (text.back() != '\n') return "cut short: its last line has no newline";
    p.opening = text.substr(0, text.find('\n'));
    std::string_view rest = p.opening;
    // The last " part " and the last '/' are used, so a version that contains either still parses.
    // For "# quadcount 1.0.0 part 3/8" this gives version "1.0.0", k 3 and n 8.
    std::size_t part = rest.rfind(" part "), slash = rest.rfind('/');
    if (!rest.starts_with(lead) || part == std::string_view::npos || slash == std::string_view::npos || slash < part ||
        !number(rest.substr(part + 6, slash - part - 6), p.k) || !number(rest.substr(slash + 1), p.n) || p.k < 1 ||
        p.k > p.n)
        return "line 1: not a part's opening line ('" + std::string(lead) + "VERSION part K/N')";
    p.version = rest.substr(lead.size(), part - lead.size());

    // `text` ends in '\n', so the search starts before that newline. With one line it finds npos,
    // and npos + 1 wraps to 0.
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;  // 0 where there is one line
    std::string_view closing = text.substr(last, text.size() - 1 - last);
    // `last <= p.opening.size()` refuses a text whose only line would serve as its own closing
    // line.
    if (last <= p.opening.size() || !closing.starts_with(p.opening) ||
        !closing.substr(p.opening.size()).starts_with(": "))
        return "did not finish: it has no closing line";
    closing.remove_prefix(p.opening.size() + 2);
    constexpr std::string_view records = " records, input ";
    std::size_t at = closing.find(records);
    if (at == std::string_view::npos || !number(closing.substr(0, at), p.records) || !closing.ends_with(" bytes"))
        return "its closing line is not a part's";
    // The fingerprint and byte count stay text; `together` only compares them for equality.
    p.input = closing.substr(at + records.size());
    p.answers = text.substr(p.opening.size() + 1, last - p.opening.size() - 1);
    // Each answer ends in a newline, so this counts answers. It must match the closing line's
    // count.
    const auto lines = static_cast<std::uint64_t>(std::count(p.answers.begin(), p.answers.end(), '\n'));
    if (lines != p.records)
        return "has " + std::to_string(lines) + " answers, where its closing line says " + std::to_string(p.records);
    return {};
}

// Whether the parts belong together: the fault of the first that does not.
std::string together(const std::vector<Part>& parts, std::span<const std::string> names)
{
    const Part& first = parts[0];
    // holder[k - 1] is the index of the part that claimed part k, or SIZE_MAX while none has.
    // sum_parts ensures `parts` is not empty.
    std::vector<std::size_t> holder(first.n, SIZE_MAX);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        const std::string name = names[i] + ": ";
        if (p.version != first.version)
            return name + "made by quadcount " + std::string(p.version) + ", and " + names[0] + " by " +
                   std::string(first.version);
        // This check must come before `holder` is indexed: it keeps p.k - 1 below first.n.
        if (p.n != first.n)
            return name + "is part " + std::to_string(p.k) + " of " + std::to_string(p.n) + ", and " + names[0] +
                   " of " + std::to_string(first.n);
        if (p.input != first.input)
            return name + "read another input than " + names[0] + " (" + std::string(p.input) + ", against " +
                   std::string(first.input) + ")";
        if (p.records != first.records)
            return name + "has " + std::to_string(p.records) + " answers, and " + names[0] + " " +
                   std::to_string(first.records);
        if (holder[p.k - 1] != SIZE_MAX)
            return name + "is part " + std::to_string(p.k) + "/" + std::to_string(p.n) + " again, as is " +
                   names[holder[p.k - 1]];
        holder[p.k - 1] = i;
    }
    // This runs only after every given part passed, and it reports the lowest missing K.
    auto missing = std::find(holder.begin(), holder.end(), SIZE_MAX);
    if (missing != holder.end())
        return "part " + std::to_string(missing - holder.begin() + 1) + " of " + std::to_string(first.n) +
               " is missing";
    return {};
}

// Adds the decimal digits `digits` into `sum`, kept least significant first.
void add(std::string& sum, std::string_view digits)
{
    // Digits are stored as values 0-9, not characters. For example, [9,9] (99) plus "3" gives 2
    // with a carry, then 0 with a carry, then a pushed 1, making [2,0,1] = 102.
    if (sum.size() < digits.size()) sum.resize(digits.size(), 0);
    int carry = 0;
    std::size_t i = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d, ++i) {
        int v = sum[i] + (*d - '0') + carry;
        carry = v >= 10;
        sum[i] = static_cast<char>(v - 10 * carry);
    }
    for (; carry != 0; ++i) {
        if (i == sum.size()) sum.push_back(0);
        int v = sum[i] + carry;
        carry = v >= 10;
        sum[i] = static_cast<char>(v - 10 * carry);
    }
}

// Same form as `number` but with no length limit, so counts of any size are summed exactly.
bool count(std::string_view line)
{
    return !line.empty() && (line[0] != '0' || line.size() == 1) &&
           std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string part_opening(Share share)
{
    // share.k counts from 0 but is written from 1. take_apart reads it back as 1..n.
    return std::string(lead) + std::string(io::version) + " part " + std::to_string(share.k + 1) + "/" +
           std::to_string(share.n) + "\n";
}

std::string part_closing(Share share, std::uint64_t records, const io::Fingerprint& input)
{
    // The fingerprint is 16 zero-padded hex digits, plus one byte for the terminator.
    char print[17];
    std::snprintf(print, sizeof print, "%016" PRIx64, input.value());
    std::string line = part_opening(share);
    // The closing line repeats the opening without its newline, which take_apart requires.
    line.pop_back();
    return line + ": " + std::to_string(records) + " records, input " + print + " of " + std::to_string(input.bytes()) +
           " bytes\n";
}

std::variant<std::string, SumFault> sum_parts(std::span<const std::string_view> texts,
                                              std::span<const std::string> names)
{
    std::vector<Part> parts(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (std::string what = take_apart(texts[i], parts[i]); !what.empty()) return SumFault{names[i] + ": " + what};
    // With no texts the sum is empty, and `together` is never given an empty vector.
    if (parts.empty()) return std::string();
    if (std::string what = together(parts, names); !what.empty()) return SumFault{what};

    std::string out, sum;
    for (std::uint64_t line = 2; line < parts[0].records + 2; ++line) {
        sum.clear();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // A reference, so each part's answers are consumed from the front, one line a record.
            std::string_view& answers = parts[i].answers;
            std::size_t end = answers.find('\n');
            std::string_view digits = answers.substr(0, end);
            // `end` is never npos: take_apart checked that there are exactly `records`
            // newline-ended lines.
            answers.remove_prefix(end + 1);
            if (!count(digits)) return SumFault{names[i] + ": line " + std::to_string(line) + ": not a count"};
            add(sum, digits);
        }
        while (sum.size() > 1 && sum.back() == 0) sum.pop_back();
        // Digits are read back most significant first and turned into characters.
        for (auto d = sum.rbegin(); d != sum.rend(); ++d) out.push_back(static_cast<char>('0' + *d));
        out.push_back('\n');
    }
    return out;
}

}  // namespace quadcount
