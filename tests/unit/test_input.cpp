// io::Input against the standard stream extraction it imitates, on random
// text served in pieces of every size.
#include "io/fingerprint.hpp"
#include "io/input.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

// Text made of number-like pieces, junk and whitespace of every kind.
std::string random_text(std::mt19937_64& rng)
{
    // The pieces sit at and just past the 32-bit and 64-bit limits on both sides, include lone
    // signs, long runs of leading zeros and digit runs too long for any integer, and each
    // whitespace character of the default locale, so that most reads land on an edge.
    const std::string pieces[] = {"0",
                                  "7",
                                  "-",
                                  "+",
                                  "12",
                                  "-34",
                                  "+56",
                                  "9223372036854775807",
                                  "9223372036854775808",
                                  "-9223372036854775808",
                                  "-9223372036854775809",
                                  "2147483647",
                                  "2147483648",
                                  "-2147483648",
                                  "-2147483649",
                                  "00000000000000000000000042",
                                  "99999999999999999999999999",
                                  "x",
                                  ".",
                                  "END",
                                  "\x80\xff",
                                  std::string(1, '\0'),
                                  " ",
                                  "\n",
                                  "\t",
                                  "\r",
                                  "\v",
                                  "\f",
                                  "   "};
    std::string text;
    // Zero to eleven pieces, so about one text in twelve is empty.
    int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
        text += pieces[rng() % std::size(pieces)];
    }
    return text;
}

TEST(Input, NumbersReadAsStreamExtractionReadsThem)
{
    std::mt19937_64 rng(1);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_text(rng);
        std::istringstream want(text);
        // Serving the text in pieces of one to nine bytes makes numbers, signs and whitespace runs
        // straddle the boundaries between pieces.
        io::Input got(text, 1 + rng() % 9);
        // The targets start away from 0, so the test compares what each side leaves in the target
        // after a failed read.
        std::int64_t w64 = 11, g64 = 11;
        int w32 = 13;
        std::int32_t g32 = 13;
        for (int k = 0; k < 8; ++k) {
            // A run of up to three numbers, read through skip; the loop stops at the first failed
            // extraction, so ok counts the numbers read before it, and g32 must hold what that
            // extraction left in w32.
            if (rng() % 3 == 2) {  // n numbers read past at once
                const std::uint64_t n = rng() % 4;
                std::uint64_t ok = 0;
                while (ok < n && want >> w32) ++ok;
                ASSERT_EQ(got.skip(n, g32), ok) << "text: " << text;
                ASSERT_EQ(g32, w32) << "text: " << text;
            } else if (rng() % 2) {
                // The else-if draws a fresh number, so each of the three kinds of step comes about
                // one time in three.
                want >> w64;
                bool ok = got.read(g64);
                ASSERT_EQ(ok, !want.fail()) << "text: " << text;
                ASSERT_EQ(g64, w64) << "text: " << text;
            } else {
                want >> w32;
                bool ok = got.read(g32);
                ASSERT_EQ(ok, !want.fail()) << "text: " << text;
                ASSERT_EQ(g32, w32) << "text: " << text;
            }
            // The stream's fail bit stays set once raised, so Input must keep failing on every
            // later read just as the stream does.
            ASSERT_EQ(got.failed(), want.fail());
        }
    }
}

TEST(Input, TokensReadAsStringExtractionReadsThem)
{
    std::mt19937_64 rng(2);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_text(rng);
        std::istringstream want(text);
        io::Input got(text, 1 + rng() % 9);
        std::string w;
        for (;;) {
            std::span<char> g = got.token();
            // String extraction fails only when nothing but whitespace is left, and that is where
            // token must first return an empty span.
            if (!(want >> w)) {
                ASSERT_TRUE(g.empty()) << "text: " << text;
                break;
            }
            ASSERT_EQ(std::string(g.begin(), g.end()), w) << "text: " << text;
        }
    }
}

TEST(Input, LongTokensAndDigitRunsCrossEveryBlock)
{
    std::string digits(1'000'000, '7');
    // The inserted byte is not whitespace, so the first token stays one million bytes long, yet
    // stops being all digits.
    for (std::size_t i = 500; i < digits.size(); i += 997) digits[i] = '\x01';  // not whitespace
    std::string text = "  " + digits + "\n-" + std::string(500'000, '0') + "12 y";
    // A piece size that divides none of the lengths, so the tokens start and end at different
    // offsets within the pieces.
    io::Input tokens(text, 4093);
    EXPECT_EQ(std::string_view(tokens.token().data(), digits.size()), digits);
    // The minus sign, 500,000 zeros and the digits 12 make 500,003 bytes.
    EXPECT_EQ(tokens.token().size(), 500'003u);
    EXPECT_EQ(tokens.token().size(), 1u);
    EXPECT_TRUE(tokens.token().empty());

    io::Input numbers(text, 4093);
    std::int64_t v = 0;
    // The digits stop at the byte inserted at offset 500, after 500 sevens, still far past the
    // 64-bit range.
    EXPECT_FALSE(numbers.read(v));  // a million digits overflow...
    EXPECT_EQ(v, INT64_MAX);        // ...to the nearest limit
    // Two spaces, a million bytes and the newline make 1,000,003, so the rest starts at the minus
    // sign.
    std::string rest = text.substr(1'000'003);
    io::Input zeros(rest, 4093);
    // Half a million leading zeros carry no value, so they must not count as overflow.
    EXPECT_TRUE(zeros.read(v));
    EXPECT_EQ(v, -12);
}

// A fingerprint is the same however its bytes are cut into pieces, and
// changes with any one bit of a short input, or with its length alone.
TEST(Fingerprint, CutsDoNotMatterEveryBitDoes)
{
    std::mt19937_64 rng(4);
    auto whole = [](std::string_view bytes) {
        io::Fingerprint f;
        f.add(bytes.data(), bytes.size());
        return f.value();
    };
    for (int round = 0; round < 300; ++round) {
        std::string text(rng() % 300, '\0');
        for (char& c : text) c = static_cast<char>(rng());
        io::Fingerprint cut;
        // A step may be 0 bytes long, so empty adds are mixed in; n is capped at what remains.
        for (std::size_t at = 0, n; at < text.size(); at += n) {
            n = std::min<std::size_t>(rng() % 40, text.size() - at);
            cut.add(text.data() + at, n);
        }
        ASSERT_EQ(cut.value(), whole(text));
        ASSERT_EQ(cut.bytes(), text.size());
        // The bit-by-bit check runs only on texts of at most 70 bytes, at most 560 flips each.
        if (text.size() > 70) continue;
        for (std::size_t bit = 0; bit < 8 * text.size(); ++bit) {
            std::string flipped = text;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << bit % 8));
            ASSERT_NE(whole(flipped), whole(text)) << "bit " << bit << " of " << text.size() << " bytes";
        }
        // The appended zero byte leaves every earlier byte unchanged, so only the length can tell
        // the two apart.
        ASSERT_NE(whole(text + '\0'), whole(text));
    }
}

}  // namespace
