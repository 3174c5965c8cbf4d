// quadcount: the record loop against the straightforward design, whole,
// in parts, side by side and cut short; the wide count's digits.
#include "quadcount/plan/budget.hpp"
#include "quadcount/plan/count.hpp"
#include "machine/cpus.hpp"
#include "machine/proc.hpp"
#include "machine/highway.hpp"
#include "quadcount/methods/methods.hpp"
#include "quadcount/methods/ntt.hpp"
#include "quadcount/sort/radix_sort.hpp"
#include "quadcount/methods/sample.hpp"
#include "quadcount/base/parallel.hpp"
#include "tests/support/in_memory.hpp"
#include "io/input.hpp"
#include "io/invalid.hpp"
#include "io/output.hpp"
#include "io/shortage.hpp"
#include "tests/reference/quadcount_ref.hpp"
#include "quadcount/records.hpp"
#include "quadcount/methods/slice_kernels.hpp"
#include "quadcount/sort/sort.hpp"
#include "quadcount/stream.hpp"
#include "quadcount/sum.hpp"
#include "tests/support/threads.hpp"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sched.h>
#include <sys/resource.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include "tests/unit/quadcount_tests.hpp"

namespace {

using namespace quadcount_tests;

TEST(Wide, PrintsExactDecimal)
{
    EXPECT_EQ(Wide(0).str(), "0");
    EXPECT_EQ(Wide(10'000'000'000'000'000'000ULL).str(), "10000000000000000000");
    Wide big = u128(1) << 64;
    EXPECT_EQ(big.str(), "18446744073709551616");
    Wide most = INT64_MAX;
    for (int i = 0; i < 3; ++i) most *= INT64_MAX;  // (2^63 - 1)^4
    EXPECT_EQ(most.str(), "7237005577332262210834635695349653859421902880380109739573089701262786560001");
    Wide sum = most;
    sum += Wide(1);
    EXPECT_EQ(sum.str(), "7237005577332262210834635695349653859421902880380109739573089701262786560002");
}

// Runs the record loop on `text`, served in pieces of `chunk` bytes.
std::string run(const std::string& text, std::size_t chunk)
{
    return testing_support::run_in_memory([](io::Input& in, io::Output& out) { quadcount::run(in, out); }, text, chunk);
}

// Random records in the shape of real input, now and then broken: junk,
// out-of-range numbers, signs, odd whitespace, negative counts, a cut end.
std::string random_input(std::mt19937_64& rng)
{
    const char* junk[] = {"x",
                          "+",
                          "-",
                          "--1",
                          "+-2",
                          "0x10",
                          "1.5",
                          "007",
                          "+8",
                          "99999999999",
                          "-2147483649",
                          "2147483648",
                          "-9223372036854775809",
                          "9223372036854775808",
                          "18446744073709551617",
                          "\x80"};
    const char* space[] = {" ", "\n", "\t", "\r\n", "\v", "\f", "  "};
    std::string text;
    auto word = [&](const std::string& w) {
        text += w;
        text += space[rng() % 7];
    };
    int records = static_cast<int>(rng() % 4);
    for (int r = 0; r < records; ++r) {
        word(std::to_string(random_limit(rng)));
        std::int64_t counts[4];
        for (auto& c : counts) {
            c = static_cast<std::int64_t>(rng() % 6) - (rng() % 8 == 0 ? 3 : 0);
            word(std::to_string(c));
        }
        for (auto c : counts)
            for (std::int64_t i = 0; i < c; ++i) {
                if (rng() % 60 == 0)
                    word(junk[rng() % 16]);
                else
                    word(std::to_string(random_element(rng)));
            }
    }
    if (rng() % 4 == 0) text += rng() % 2 ? "0 0 0 0 0 9 9" : "7 0 0 0 0";
    if (rng() % 3 == 0) text.resize(rng() % (text.size() + 1));
    return text;
}

// The record loop with a chosen method, slices, threads and input parts.
quadcount::Tuning tuned;

void run_tuned(io::Input& in, io::Output& out) { quadcount::run_with(in, out, tuned); }

TEST(Records, MatchTheStraightforwardDesign)
{
    std::mt19937_64 rng(7);
    std::size_t lines = 0, nonzero = 0;
    for (int round = 0; round < 10000; ++round) {
        std::string text = random_input(rng);
        std::istringstream in(text);
        std::ostringstream want;
        ASSERT_TRUE(reference::quadcount(in, want, 1000));
        std::string expected = want.str();
        ASSERT_EQ(run(text, 1 + rng() % 17), expected) << "input: " << text;
        if (round % 4 == 0) {  // by any method, on two threads
            tuned = {.method = static_cast<Method>(round / 4 % 7),
                     .slice_elements = 1 + rng() % 5,
                     .threads = threads(2),
                     .max_transform = 1 << 12,
                     .count_path = slice_paths[round % slice_paths.size()]};
            ASSERT_EQ(testing_support::run_in_memory(run_tuned, text, 1 + rng() % 200), expected) << "input: " << text;
        }
        lines += static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
        nonzero += expected.find_first_of("123456789") != std::string::npos;
    }
    // The generator must keep producing records worth comparing.
    EXPECT_GT(lines, 10000u);
    EXPECT_GT(nonzero, 2000u);
}

// Every part of a split run answers every record, and the sum of the parts'
// lines is the whole run's output, counts past 2^64 and broken input
// included; each part reads its input in pieces of another size, and their
// fingerprints of it agree.
void run_part(io::Input& in, io::Output& out) { quadcount::run_part(in, out, tuned); }

std::string part_of(const std::string& text, unsigned k, unsigned n, std::size_t chunk, double split_from = 8e6)
{
    tuned = {.threads = threads(1 + k % 2), .share = {k, n}, .split_from = split_from};
    return testing_support::run_in_memory(run_part, text, chunk);
}

const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g"};

TEST(Records, PartsAddUpToTheWholeRun)
{
    std::mt19937_64 rng(2864);
    std::vector<std::string> many(64);
    for (unsigned i = 0; i < 64; ++i) many[i].append("p").append(std::to_string(i));
    for (int round = 0; round < 400; ++round) {
        std::string text = random_input(rng) + (round % 5 ? "" : "0 1 9223372036854775807 4294967296 65536");
        const std::string whole = run(text, 1 + rng() % 64);
        for (unsigned n : {1u, 2u, 3u, 7u, 64u}) {
            std::vector<std::string> parts;
            for (unsigned k = 0; k < n; ++k) parts.push_back(part_of(text, k, n, 1 + rng() % 64, round % 2 ? 0 : 8e6));
            std::shuffle(parts.begin(), parts.end(), rng);
            std::vector<std::string_view> views(parts.begin(), parts.end());
            auto sum = quadcount::sum_parts(views, many);
            ASSERT_TRUE(std::holds_alternative<std::string>(sum))
                << std::get<quadcount::SumFault>(sum).what << " input: " << text;
            ASSERT_EQ(std::get<std::string>(sum), whole) << "input: " << text << " parts " << n;
        }
    }
}

// Parts that do not belong together, or did not finish, are refused with
// one line that names the first part at fault.
TEST(Records, PartsThatDoNotAddUpAreRefused)
{
    const std::string text = "3 2 1 1 1 1 1 1 1 0\n5 3 3 3 3 1 2 3 1 2 3 1 2 3 1 2 3\n0 1 1 1 1 5 -5 0 0\n";
    auto part = [&](unsigned k, unsigned n, const std::string& input = "") {
        return part_of(input.empty() ? text : input, k - 1, n, 5, 0);
    };
    const std::string p1 = part(1, 3), p2 = part(2, 3), p3 = part(3, 3);
    auto without_last_line = [](std::string t) { return t.erase(t.rfind('\n', t.size() - 2) + 1); };
    auto replaced = [](std::string t, const std::string& from, const std::string& to) {
        return t.replace(t.find(from), from.size(), to);
    };
    std::string p2_version = p2;
    for (std::size_t at; (at = p2_version.find(" 1.0.0 ")) != std::string::npos;) p2_version.replace(at, 7, " 0.9 ");
    const std::string p2_cut = without_last_line(p2), p3_cut = without_last_line(p3);
    struct {
        std::vector<std::string> parts;
        std::string fault;  // empty: the sum succeeds
    } cases[] = {
        {{p1, p2, p3}, ""},
        {{p3, p1, p2}, ""},
        {{p1, p2}, "part 3 of 3 is missing"},
        {{p1, p2, p2}, "c: is part 2/3 again, as is b"},
        {{p1, part(2, 2), p3}, "b: is part 2 of 2, and a of 3"},
        {{p1, part(2, 3, "7 1 1 1 1 1 2 3 4\n"), p3}, "b: read another input than a ("},
        {{part(1, 3, text + "0 0 0 0 0 x"), p2 + "", part(3, 3, text + "0 0 0 0 0 y")}, "b: read another input"},
        {{part(1, 3, text + "0 0 0 0 0 x"), part(2, 3, text + "0 0 0 0 0 y")},
         "part 3 of 3 is missing"},  // read to the end alike
        {{p1, p2_version, p3}, "b: made by quadcount 0.9, and a by 1.0.0"},
        {{p1, p2.substr(0, p2.size() - 1), p3}, "b: cut short: its last line has no newline"},
        {{p1, p2_cut, p3_cut}, "b: did not finish: it has no closing line"},
        {{p1, p2, p3_cut}, "c: did not finish"},
        {{p1, p2.substr(0, p2.find('\n') + 1), p3}, "b: did not finish"},  // its opening line alone
        {{p1, replaced(p2, "0\n", ""), p3}, "b: has 2 answers, where its closing line says 3"},
        {{p1, p2, replaced(p3, "\n0\n", "\n03\n")}, "c: line 2: not a count"},
        {{p1, p2, replaced(p3, "\n0\n", "\n+0\n")}, "c: line 2: not a count"},
        {{p1, "", p3}, "b: is empty"},
        {{"quadcount: out of memory\n", p2, p3}, "a: line 1: not a part's opening line"},
        {{"2\n1\n", p2, p3}, "a: line 1: not a part's opening line"},
    };
    const std::string whole = run(text, 7);
    for (const auto& c : cases) {
        std::vector<std::string_view> views(c.parts.begin(), c.parts.end());
        auto sum = quadcount::sum_parts(views, names);
        if (c.fault.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(sum)) << std::get<quadcount::SumFault>(sum).what;
            EXPECT_EQ(std::get<std::string>(sum), whole);
        } else {
            ASSERT_TRUE(std::holds_alternative<quadcount::SumFault>(sum)) << c.fault;
            EXPECT_TRUE(std::get<quadcount::SumFault>(sum).what.starts_with(c.fault))
                << std::get<quadcount::SumFault>(sum).what << "\nwant: " << c.fault;
        }
    }
}

// Streams of records counted side by side on 1 to 64 threads give the bytes
// of one thread, the lines of --invalid=warn in their order, and each part's
// lines: small, broken and junk records, a sentinel or the end of input in
// the middle, now and then a record large enough to be counted alone.
TEST(Records, StreamsSideBySideAnswerAsOneThread)
{
    std::mt19937_64 rng(38);
    auto wide = [&](int n) {
        std::string t = "0";
        for (int i = 0; i < 4; ++i) t.append(" ").append(std::to_string(n));
        for (int i = 0; i < 4 * n; ++i)
            t.append(" ").append(std::to_string(static_cast<std::int64_t>(rng() % 2000000001) - 1000000000));
        return t.append("\n");
    };
    auto with = [](const std::string& text, const quadcount::Tuning& t, bool warn, std::string* said) {
        std::FILE* lines = std::tmpfile();
        io::Complaints complaints(warn ? io::Invalid::warn : io::Invalid::ignore, "token", fileno(lines));
        std::string got;
        {
            io::Output out(got);
            io::Input in(text, 1 + text.size() % 61);
            quadcount::run_with(in, out, t, &complaints);
            out.flush();
        }
        said->assign(static_cast<std::size_t>(std::ftell(lines)), '\0');
        std::rewind(lines);
        said->resize(std::fread(said->data(), 1, said->size(), lines));
        std::fclose(lines);
        return got;
    };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) {
            text += random_input(rng);
            if (rng() % 40 == 0) text += wide(rng() % 2 ? 300 : 3000);
        }
        const bool warn = round % 3 == 0;
        const quadcount::Share share =
            round % 4 == 1 ? quadcount::Share{static_cast<unsigned>(rng() % 3), 3} : quadcount::Share{};
        std::string said_once, said;
        const std::string once = with(text, {.parallel = 1, .share = share}, warn, &said_once);
        for (unsigned n : {2u, 3u, 8u, 64u}) {
            ASSERT_EQ(with(text, {.parallel = threads(n), .share = share}, warn, &said), once)
                << n << " threads: " << text;
            ASSERT_EQ(said, said_once) << n << " threads: " << text;
        }
    }
}

// A job that fails in the middle of a stream: every answer before it is
// written, then its failure reaches the caller, whatever the workers, the
// window and the answers known in between.
TEST(Stream, AFailureComesAfterTheAnswersBeforeIt)
{
    struct Job : quadcount::Stream::Job {
        int i, failing;
        Job(int index, int fail_at) : i(index), failing(fail_at) {}
        std::string run() override
        {
            if (i == failing) throw std::bad_alloc();
            std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 50));
            return std::to_string(i) + "\n";
        }
    };
    for (unsigned n : {1u, 2u, 4u, 64u})
        for (int failing : {0, 1, 17, 60, 1000}) {
            const unsigned workers = threads(n) - 1;
            std::string got, want;
            bool failed = false;
            {
                io::Output out(got);
                std::atomic<std::uint64_t> written{0};
                quadcount::Stream stream(out, workers, 2 * workers + 3, 100, written);
                try {
                    for (int i = 0; i < 61; ++i) {
                        if (i % 5 == 4)
                            stream.ready(std::to_string(i) + "\n");
                        else
                            stream.submit(std::make_unique<Job>(i, failing), i % 3 * 40);
                    }
                    stream.drain();
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
                out.flush();
            }
            for (int i = 0; i < std::min(failing, 61); ++i) want += std::to_string(i) + "\n";
            EXPECT_EQ(failed, failing < 61) << workers << " workers, failing " << failing;
            EXPECT_EQ(got, want) << workers << " workers, failing " << failing;
        }
}

TEST(Records, DeclaredCountsBeyondTheInputCostNothing)
{
    // Stand-ins take the last value read; the broken list keeps what it read.
    EXPECT_EQ(run("10 3 1 1 1 1 2", 4096), "3\n");
    // Counts near 2^63 multiply exactly.
    EXPECT_EQ(run("0 1 9223372036854775807 9223372036854775807 9223372036854775807", 4096),
              "784637716923335095224261902710254454442933591094742482943\n");
    // A negative count after the break reads nothing and contributes nothing.
    EXPECT_EQ(run("5 1 1 -1 1 x", 4096), "0\n");
}

// A long list cut short by the end of input and by text inside it: the
// stand-ins are the last value read, and 0 after text.
TEST(Records, LongListsCutShortMatchTheStraightforwardDesign)
{
    std::mt19937_64 rng(65536);
    std::string values;
    for (int i = 0; i < 70000; ++i) values += std::to_string(static_cast<int>(rng() % 21) - 5) + (i % 10 ? " " : "\n");
    const std::string inputs[] = {"-7 1 1 1 1 9 9 9 9\n10 70001 2 1 1 " + values,
                                  "10 70000 2 1 1 " + values.substr(0, 90001) + " x " + values.substr(90001)};
    tuned = {};
    for (const std::string& text : inputs) {
        std::istringstream in(text);
        std::ostringstream want;
        ASSERT_TRUE(reference::quadcount(in, want));
        EXPECT_EQ(testing_support::run_in_memory(run_tuned, text, 1 << 16), want.str());
    }
}

}  // namespace
