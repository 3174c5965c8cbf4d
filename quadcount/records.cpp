// The record loop of quadcount; see records.hpp.
#include "records.hpp"

#include "quadcount/plan/budget.hpp"
#include "quadcount/plan/count.hpp"
#include "io/fingerprint.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "reader.hpp"
#include "quadcount/base/parallel.hpp"
#include "quadcount/base/progress.hpp"
#include "status.hpp"
#include "io/shortage.hpp"
#include "stream.hpp"
#include "sum.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <optional>

namespace quadcount {

namespace {

// A record's lists: the elements read, and where reading stopped. Once a read
// fails, every remaining position of the record holds the value `stand_in`:
// `missing` positions of list `broken`, and all of every later list.
struct ReadRecord {
    std::uint64_t number = 0;  // in the input, from 1
    std::int64_t Limit = 0;
    std::array<std::int64_t, 4> counts{};
    std::array<List, 4> lists;
    int broken = 4;
    std::int32_t stand_in = 0;
    std::uint64_t missing = 0;

    // The elements list i promised: none for a negative count.
    std::uint64_t wanted(int i) const { return static_cast<std::uint64_t>(std::max<std::int64_t>(counts[i], 0)); }
};

// Reads the elements of a record whose header is in `r`, each by
// next(value, list, index). `tmp` carries the last value read from one
// record to the next, as the stand-in after a read that stores nothing.
template <class Next>
void read_lists(ReadRecord& r, std::int32_t& tmp, Next next)
{
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t want = r.wanted(i);
        List& list = r.lists[i];
        list.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(want, 1 << 16)));  // a count may promise more than comes
        std::uint64_t got = 0;
        for (; got < want && next(tmp, i, got); ++got) list.push_back(tmp);
        if (got < want) {
            r.broken = i;
            r.missing = want - got;
            r.stand_in = tmp;
            return;
        }
    }
}

// Reads past the lists of record `number` as read_lists() reads them,
// storing nothing: `tmp` is left as read_lists() would leave it.
template <class Reader>
void skip_lists(const ReadRecord& r, std::int32_t& tmp, Reader& reader, std::uint64_t number)
{
    for (int i = 0; i < 4; ++i)
        if (reader.skip(tmp, r.wanted(i), number, i + 1, r.counts[i]) < r.wanted(i)) return;
}

// A time as a person reads it: "850 ns", "12.5 us", "3.2 ms", "41.7 s".
std::string in_time(double seconds)
{
    const char* unit = seconds >= 1 ? "s" : seconds >= 1e-3 ? "ms" : seconds >= 1e-6 ? "us" : "ns";
    const double scaled = seconds >= 1      ? seconds
                          : seconds >= 1e-3 ? seconds * 1e3
                          : seconds >= 1e-6 ? seconds * 1e6
                                            : seconds * 1e9;
    char text[32];
    std::snprintf(text, sizeof text, "%.3g %s", scaled, unit);
    return text;
}

// --debug's line for record `record`, which another part counts whole:
// this part answers 0 (`how`: what it did with the lists).
std::string told_elsewhere(std::uint64_t record, const Tuning& t, const char* how)
{
    char text[128];
    std::snprintf(text, sizeof text, "quadcount: record %llu: whole by part %llu/%u: 0 here%s\n",
                  static_cast<unsigned long long>(record), static_cast<unsigned long long>(record % t.share.n + 1),
                  t.share.n, how);
    return text;
}

// One line for --debug: how record `p.record` was planned, and the time it
// took.
std::string told(const Plan& p, const Tuning& t, double seconds)
{
    if (p.elsewhere) return told_elsewhere(p.record, t, "");
    char text[256];
    const int k = static_cast<int>(t.share.k) + 1, n = static_cast<int>(t.share.n);
    char part[48] = "whole";
    if (p.share.n > 1)
        std::snprintf(part, sizeof part, "share %d/%d", k, n);
    else if (n > 1)
        std::snprintf(part, sizeof part, "whole by part %d/%d", k, n);
    char slice[32] = "";
    if (p.method == Method::slices)
        std::snprintf(slice, sizeof slice, ", slice %llu", static_cast<unsigned long long>(p.slice));
    std::snprintf(
        text, sizeof text, "quadcount: record %llu: %s, estimated %s, %u thread%s, memory %s%s, %s: took %s\n",
        static_cast<unsigned long long>(p.record), method_name(p.method), in_time(p.ns * 1e-9).c_str(), p.threads,
        p.threads == 1 ? "" : "s", in_units(double(p.memory)).c_str(), slice, part, in_time(seconds).c_str());
    return text;
}

// The count of one set of lists of record `number`, planned once: its
// status line on a terminal while it runs, and its plan told where asked.
u128 count_lists(std::array<List, 4>& lists, std::int64_t Limit, const Tuning& t, std::uint64_t number, bool tell)
{
    if (std::any_of(lists.begin(), lists.end(), [](const List& l) { return l.empty(); })) {
        if (tell)
            std::fprintf(stderr, "quadcount: record %llu: a list is empty: 0\n",
                         static_cast<unsigned long long>(number));
        return 0;
    }
    const auto start = tell ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    prepare(lists, t);
    const Plan plan = make_plan(lists, Limit, t, number);
    Progress progress;
    StatusLine status(number, plan.ns * 1e-9 / plan.threads, progress);
    const u128 n = count_planned(lists, Limit, plan, t, status.shown() ? &progress : nullptr);
    if (tell) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fputs(told(plan, t, took.count()).c_str(), stderr);
    }
    return n;
}

// The record's count, the stand-in positions included without being stored:
// each later list is `counts[i]` copies of one value, and the broken list
// splits into the elements read and `missing` copies. With --debug, the
// plan of the lists as read is told.
Wide count_record(ReadRecord& r, const Tuning& t)
{
    if (r.broken == 4) return Wide(count_lists(r.lists, r.Limit, t, r.number, t.debug));
    for (int i = r.broken + 1; i < 4; ++i) r.lists[i].assign(1, r.stand_in);
    Wide total = count_lists(r.lists, r.Limit, t, r.number, t.debug);
    r.lists[r.broken].assign(1, r.stand_in);
    Wide stand_ins = count_lists(r.lists, r.Limit, t, r.number, false);
    stand_ins *= r.missing;
    total += stand_ins;
    for (int i = r.broken + 1; i < 4; ++i) total *= static_cast<std::uint64_t>(std::max<std::int64_t>(r.counts[i], 0));
    return total;
}

// The numbers as they stand, nothing told: the reader without --invalid.
struct PlainReader {
    io::Input& in;
    bool header(std::int64_t& value, std::uint64_t, int) { return in.read(value); }
    bool element(std::int32_t& value, std::uint64_t, int, std::uint64_t, std::int64_t) { return in.read(value); }
    std::uint64_t skip(std::int32_t& value, std::uint64_t n, std::uint64_t, int, std::int64_t)
    {
        return in.skip(n, value);
    }
};

// A record counted on a worker of the stream.
struct RecordJob : Stream::Job {
    ReadRecord r;
    Tuning t;
    RecordJob(ReadRecord&& record, const Tuning& tuning) : r(std::move(record)), t(tuning) {}
    std::string run() override { return count_record(r, t).str() + '\n'; }
};

// Where the answers go: out, one record after another; or, where records
// may be counted side by side (`threads` > 1), each record that counts on
// one thread handed to a stream, a larger one counted alone once those
// before it are out, and one lighter than the handing over counted here.
// The stream starts at the first record worth handing over.
class Answers {
public:
    Answers(io::Input& in, io::Output& out, unsigned threads) : in_(in), out_(out), threads_(threads) {}
    ~Answers() { in_.before_waiting(nullptr, nullptr); }

    void known(std::string_view answer)
    {
        if (stream_ && !stream_->idle()) {
            stream_->ready(std::string(answer));
        } else {
            out_.write(answer);
            answered_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // The records answered so far; any thread may ask.
    std::uint64_t answered() const { return answered_.load(std::memory_order_relaxed); }
    void count(ReadRecord& r, const Tuning& t)
    {
        const std::array<std::uint64_t, 4> sizes{r.wanted(0), r.wanted(1), r.wanted(2), r.wanted(3)};
        const std::uint64_t bytes = 4 * (sizes[0] + sizes[1] + sizes[2] + sizes[3]);
        if (threads_ > 1 && light(sizes)) {
            Tuning one = t;
            one.threads = 1;
            known(count_record(r, one).str() + '\n');
            return;
        }
        if (threads_ > 1 && bytes <= most_list_bytes && one_thread_at_most(sizes)) {
            if (!stream_) start();
            Tuning one = t;
            one.threads = 1;
            if (one.memory == 0) one.memory = job_memory_;
            stream_->submit(std::make_unique<RecordJob>(std::move(r), one), bytes);
            return;
        }
        end();
        out_.write(count_record(r, t).str());
        out_.put('\n');
        answered_.fetch_add(1, std::memory_order_relaxed);
    }
    // Every answer out.
    void end()
    {
        if (stream_) stream_->drain();
    }

private:
    static constexpr std::uint64_t most_list_bytes = std::uint64_t{1} << 20;  // a record's, side by side

    void start()
    {
        threads_ = threads_within(machine::room().address_space, threads_);
        job_memory_ = side_by_side_memory(threads_);
        stream_.emplace(out_, threads_ - 1, 2 * threads_ + 2, threads_ * most_list_bytes, answered_);
        in_.before_waiting([](void* s) { static_cast<Stream*>(s)->drain(); }, &*stream_);
    }

    io::Input& in_;
    io::Output& out_;
    unsigned threads_;
    std::uint64_t job_memory_ = 0;  // the working memory a record side by side may plan for
    std::atomic<std::uint64_t> answered_{0};
    std::optional<Stream> stream_;
};

// The record loop, each number read by `reader` (PlainReader or
// CheckedReader, which read alike). Returns how many records it answered.
template <class Reader>
std::uint64_t read_records(io::Input& in, Answers& answers, const Tuning& tuning, Reader& reader)
{
    std::int32_t tmp = 0;
    for (std::uint64_t number = 1;; ++number) {
        ReadRecord r;
        r.number = number;
        reader.header(r.Limit, number, 0);
        for (int i = 0; i < 4; ++i) reader.header(r.counts[i], number, i + 1);
        if (in.failed() || std::all_of(r.counts.begin(), r.counts.end(), [](std::int64_t c) { return c == 0; })) {
            answers.end();
            return number - 1;
        }
        const bool split = tuning.share.n > 1;  // a whole run asks nothing more of a record
        if (split && goes_elsewhere({r.wanted(0), r.wanted(1), r.wanted(2), r.wanted(3)}, tuning, number)) {
            skip_lists(r, tmp, reader, number);
            if (tuning.debug) std::fputs(told_elsewhere(number, tuning, ", read past").c_str(), stderr);
            answers.known("0\n");
            continue;
        }
        try {
            read_lists(r, tmp, [&](std::int32_t& v, int list, std::uint64_t got) {
                return reader.element(v, number, list + 1, got + 1, r.counts[list]);
            });
        } catch (const std::bad_alloc&) {
            answers.end();
            double bytes = 0;
            for (int i = 0; i < 4; ++i) bytes += 4.0 * double(r.wanted(i));
            throw io::Shortage(shortage(number, bytes, machine::room(), " for its lists"));
        }
        answers.count(r, tuning);
    }
}

// The threads that may count records side by side: 1 where records are
// counted one after another (one thread; a count of threads forced for
// every record; --invalid=abort, whose line must follow the answers before
// it; --debug, whose lines follow each record).
unsigned side_by_side(const Tuning& tuning, const io::Complaints* complaints)
{
    if (tuning.threads != 0 || tuning.debug || (complaints != nullptr && complaints->aborting())) return 1;
    return thread_count(tuning.parallel);
}

}  // namespace

void run(io::Input& in, io::Output& out, unsigned parallel, Share share, io::Complaints* complaints)
{
    run_with(in, out, {.parallel = parallel, .share = share}, complaints);
}

std::uint64_t run_with(io::Input& in, io::Output& out, const Tuning& tuning, io::Complaints* complaints)
{
    Answers answers(in, out, side_by_side(tuning, complaints));
    // A run of more than a second shows its progress, as pv does, where the
    // answers do not go to the terminal too.
    StatusLine line(isatty(STDOUT_FILENO) ? StatusLine::Text() : [&answers, &in](double elapsed) {
        char text[160];
        std::snprintf(text, sizeof text, "quadcount: %llu records answered, %s read in %.1f s",
                      static_cast<unsigned long long>(answers.answered()), in_units(double(in.bytes_read())).c_str(),
                      elapsed);
        return std::string(text);
    }, 1);
    if (complaints != nullptr && complaints->on()) {
        CheckedReader reader(in, out, *complaints);
        return read_records(in, answers, tuning, reader);
    }
    PlainReader reader{in};
    return read_records(in, answers, tuning, reader);
}

void run_part(io::Input& in, io::Output& out, const Tuning& tuning, io::Complaints* complaints)
{
    io::Fingerprint input;
    in.fingerprint(&input);
    out.write(part_opening(tuning.share));
    const std::uint64_t records = run_with(in, out, tuning, complaints);
    out.write(part_closing(tuning.share, records, in.consumed()));
    in.fingerprint(nullptr);
}

}  // namespace quadcount
