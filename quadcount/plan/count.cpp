// A record's plan and its count: the methods' estimated costs, the choice
// between them, the threads and memory, and the tries after a shortage;
// see count.hpp.
// Cost: the estimates are O(1) a method; a side's histogram length, O(1).
// Tested: through every count of tests/unit/ (each method forced and
// chosen, split in parts, short of memory at each step) and by --debug
// (tests/debug.sh).
#include "count.hpp"

#include "budget.hpp"
#include "quadcount/methods/methods.hpp"
#include "quadcount/methods/ntt.hpp"
#include "quadcount/base/parallel.hpp"
#include "quadcount/base/progress.hpp"
#include "io/shortage.hpp"
#include "quadcount/sort/sort.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <optional>

namespace quadcount {

namespace {

// The memory planned for when none is given: at most 512 MiB.
constexpr std::uint64_t most_memory = std::uint64_t{512} << 20;
// Primes a side's histogram takes: its entries are at most |rows| |cols|.
double primes(const Side& side) { return primes_for(u128{side.rows.size()} * side.cols.size()); }

// Bytes a side's histogram of n entries takes while it is made: 4 n for the
// residues of each prime, and for scratch, twiddles and the lists' bins, once
// when the primes take turns and once a prime when they run at once (the
// result, 8 n, takes the place of scratch and twiddles). It keeps 8 n.
double made_bytes(std::size_t n, double k, bool primes_at_once)
{
    return 4 * double(n) * (primes_at_once ? 3 * k + 1 : k + 3);
}
// A slice's buffers take up to 16 bytes an element a thread (slices.cpp), for
// twice the slice's elements: room to overflow.
constexpr std::uint64_t slice_bytes = 32;
// Slices are halved after a failed allocation down to this.
constexpr std::uint64_t fewest_slice_elements = 4096;

// The rows of both sides: the shorter list of each.
std::uint64_t rows_of(const Prepared& r) { return r.heads.rows.size() + r.tails.rows.size(); }
std::uint64_t slice_of(const Prepared& r) { return slice_for(rows_of(r)); }

// Estimated cost a thread must have to be worth starting: a record that
// costs less is counted on one thread. Gain: 20,000 small records in 0.13x
// the time of a thread a CPU for each (docs/PERFORMANCE.md, "The chooser's
// costs").
constexpr double worth_threads = 8e6;

// Costs are estimated nanoseconds on one core. The constants come from
// `bench/run.sh costs`, which times every method on the benchmark's records
// beside its estimate, and from `bench-count --method M --threads 1` on
// records chosen for each constant (docs/PERFORMANCE.md, "The chooser's
// costs", with the processors they were fitted on).

// A side's histogram of transform length n: three transforms of n log n
// butterflies per prime, one prime per 2^31 of the bound on its entries, and
// a few passes over n. Fitted to the fastest runs, huge pages granted at
// once, within 15% on three records; where the kernel compacts memory to
// grant huge pages, a run takes up to 2.7x that.
double histogram_cost(const Side& side, std::size_t n)
{
    if (n == 0) return INFINITY;
    constexpr double per_butterfly = 0.45;
    constexpr double per_entry = 4;
    const double levels = std::countr_zero(n);  // n is a power of 2
    return primes(side) * double(n) * levels * per_butterfly + double(n) * per_entry;
}

// The side's histogram, its primes at once where the memory allows.
Histogram histogram(const Side& side, std::size_t n, unsigned threads, std::uint64_t memory)
{
    return make_histogram(side, made_bytes(n, primes(side), true) <= double(memory) ? threads : 1);
}

// Every head and tail made and counted, at `per_value` each, and every row
// visited once a slice of `slice` values: a value dearer where heads are
// sparse (bins) than where they are dense (counted by value). Fitted by
// `bench-count --method slices --threads 1` on 4 x 2,000 to 4 x 64,000.
constexpr double sparse_value = 1.03, dense_value = 0.42, per_row = 0.3;
double slices_cost(double values, std::uint64_t rows, std::uint64_t slice, double per_value)
{
    double slices = values / double(slice) + 1;
    return values * per_value + slices * double(rows) * per_row;
}
double slices_cost(const Prepared& r)
{
    // Heads a value of their span: from one in 8 to one in 2, the cost a
    // value goes from sparse to dense, evenly on a log scale.
    const double density = r.heads.size() / (double(r.heads.max()) - double(r.heads.min()) + 1);
    const double dense = density <= 0.125 ? 0 : density >= 0.5 ? 1 : std::log2(density * 8) / 2;
    return slices_cost(r.heads.size() + r.tails.size(), rows_of(r), slice_of(r),
                       sparse_value + (dense_value - sparse_value) * dense);
}

// Every value of one side against the other's histogram.
constexpr double per_histogram_lookup = 1.5;  // 4 x 2,000 in [0, 1000], the method forced

u128 by_slices(const Prepared& r, const Attempt& a, Share share, const Tuning& tuning, Progress* p)
{
    std::uint64_t slice =
        std::min(a.slice_elements, std::max(fewest_slice_elements, r.memory / (slice_bytes * a.threads)));
    return count_by_slices(r.heads, r.tails, r.Limit, slice, share, a.threads, tuning.count_path, p);
}

u128 by_histograms(const Prepared& r, unsigned threads, Progress* progress)
{
    // Both sides made at once where the memory allows, else in turn.
    Histogram h[2];
    expect(progress, 2);
    double both = made_bytes(r.heads_n, primes(r.heads), false) + made_bytes(r.tails_n, primes(r.tails), false);
    unsigned sides = both <= double(r.memory) ? threads : 1;
    parallel_for(2, sides, [&](std::size_t i) {
        h[i] = make_histogram(i == 0 ? r.heads : r.tails, 1);
        advance(progress, 1);
    });
    return count_by_histograms(h[0], h[1], r.Limit);
}

// The methods: what each is called, whether it makes a histogram, what it
// costs, how it counts.
struct Way {
    Method method;
    const char* name;
    bool histogram;
    double (*cost)(const Prepared&);
    u128 (*count)(const Prepared&, const Attempt&, Share, const Tuning&, Progress*);
};

const Way ways[] = {
    {Method::slices, "slices", false, [](const Prepared& r) { return slices_cost(r); }, by_slices},
    {Method::by_heads, "by_heads", false, [](const Prepared& r) { return r.heads.size() * r.tails.lookup_cost(); },
     [](const Prepared& r, const Attempt& a, Share share, const Tuning&, Progress* p) {
         return count_by_lookup(r.heads, r.tails, r.Limit, share, a.threads, p);
     }},
    {Method::by_tails, "by_tails", false, [](const Prepared& r) { return r.tails.size() * r.heads.lookup_cost(); },
     [](const Prepared& r, const Attempt& a, Share share, const Tuning&, Progress* p) {
         return count_by_lookup(r.tails, r.heads, r.Limit, share, a.threads, p);
     }},
    {Method::histograms, "histograms", true,
     [](const Prepared& r) {
         return histogram_cost(r.heads, r.heads_n) + histogram_cost(r.tails, r.tails_n) + double(r.heads_n) * 2;
     },
     [](const Prepared& r, const Attempt& a, Share, const Tuning&, Progress* p) {
         return by_histograms(r, a.threads, p);
     }},
    {Method::histogram_heads, "histogram_heads", true,
     [](const Prepared& r) { return histogram_cost(r.heads, r.heads_n) + r.tails.size() * per_histogram_lookup; },
     [](const Prepared& r, const Attempt& a, Share share, const Tuning&, Progress* p) {
         return count_by_lookup(r.tails, histogram(r.heads, r.heads_n, a.threads, r.memory), r.Limit, share, a.threads,
                                p);
     }},
    {Method::histogram_tails, "histogram_tails", true,
     [](const Prepared& r) { return histogram_cost(r.tails, r.tails_n) + r.heads.size() * per_histogram_lookup; },
     [](const Prepared& r, const Attempt& a, Share share, const Tuning&, Progress* p) {
         return count_by_lookup(r.heads, histogram(r.tails, r.tails_n, a.threads, r.memory), r.Limit, share, a.threads,
                                p);
     }},
};

const Way& way_of(Method method)
{
    return *std::find_if(std::begin(ways), std::end(ways), [&](const Way& w) { return w.method == method; });
}

Prepared prepared(const std::array<List, 4>& lists, std::int64_t Limit, const Tuning& tuning, std::uint64_t memory)
{
    Prepared r{Side(lists[0], lists[1], false), Side(lists[2], lists[3], true), 0, 0,
               // Every partial sum is below 2^35 in size, so a budget clamped
               // to +-2^40 decides every comparison alike, and Limit minus a
               // sum cannot overflow.
               std::clamp(Limit, -(std::int64_t{1} << 40), std::int64_t{1} << 40), memory};
    // A side has a histogram only where it fits, made with the primes in
    // turn, in the whole room that the memory is the fair share (half) of:
    // counting it any other way may take hours.
    constexpr double whole_room = 2;
    for (auto [side, n] : {std::pair{&r.heads, &r.heads_n}, std::pair{&r.tails, &r.tails_n}}) {
        *n = histogram_length(*side, tuning.max_transform);
        if (made_bytes(*n, primes(*side), false) > whole_room * double(memory)) *n = 0;
    }
    return r;
}

// The method that counts as `want` does without a histogram: the same
// outer side, against the other side itself.
Method twin(Method want)
{
    return want == Method::histogram_tails   ? Method::by_heads
           : want == Method::histogram_heads ? Method::by_tails
                                             : want;
}

// The method `want`, or the cheapest where it is `cheapest` or cannot count
// this record; and its cost. A share of a split count (`split`) keeps to
// `want`, or its twin where `want` cannot count it: every part must split
// the record alike.
std::pair<const Way*, double> choose(const Prepared& r, Method want, bool split)
{
    if (split) {
        const Way& way = std::isfinite(way_of(want).cost(r)) ? way_of(want) : way_of(twin(want));
        return {&way, way.cost(r)};
    }
    std::pair<const Way*, double> best{nullptr, INFINITY};
    for (const Way& way : ways) {
        double cost = way.cost(r);
        if (way.method == want && std::isfinite(cost)) return {&way, cost};
        if (best.first == nullptr || cost < best.second) best = {&way, cost};
    }
    return best;
}

// Threads worth starting for a count of estimated cost `cost`: one for each
// worth_threads of it, at most `most`.
unsigned threads_for(double cost, unsigned most)
{
    return static_cast<unsigned>(std::clamp(cost / worth_threads, 1.0, double(std::max(most, 1u))));
}

// A record counted by a method that makes no histogram, with fewer values
// than this, takes a few MiB beside its lists: it is not planned against
// the room the process has, which costs a few system calls to read.
constexpr double few_values = 1e7;

// Bytes the count of `r` by `way` takes beside its lists, on one thread: a
// figure for the diagnostic when memory runs short.
double working_bytes(const Prepared& r, const Way& way)
{
    switch (way.method) {
    case Method::histograms:
        return made_bytes(r.heads_n, primes(r.heads), false) + made_bytes(r.tails_n, primes(r.tails), false);
    case Method::histogram_heads: return made_bytes(r.heads_n, primes(r.heads), false);
    case Method::histogram_tails: return made_bytes(r.tails_n, primes(r.tails), false);
    case Method::slices: return double(slice_bytes * slice_of(r));
    default: return 0;
    }
}

// Out of memory, said with what the record needs counted by `way` and what
// the process may have.
io::Shortage short_of_memory(const std::array<List, 4>& lists, const Prepared& r, const Way& way, const Tuning& t,
                             std::uint64_t record)
{
    double lists_bytes = 0;
    for (const List& l : lists) lists_bytes += 4.0 * double(l.size());
    return io::Shortage(shortage(record, lists_bytes + working_bytes(r, way), t.room ? *t.room : machine::room()));
}

// A record that the room leaves only a far slower way to count is out of
// memory: better said at once than after hours. Far slower: ten times the
// time it would take without the limit, and more than ten seconds.
constexpr double far_factor = 10, far_floor_ns = 1e10;
bool far_slower(double cost, double than) { return cost > std::max(far_factor * than, far_floor_ns); }

// The try after `failed` ran short of memory, or none: a histogram made
// again on one thread, then its twin in a split count, else slices in its
// place unless they would take far longer than its estimated `cost`;
// slices halved, down to a floor.
std::optional<Attempt> after_shortage(const Attempt& failed, double cost, const Prepared& r, bool split)
{
    if (way_of(failed.method).histogram) {
        if (failed.threads > 1) return Attempt{failed.method, 1, failed.slice_elements};
        Method next = split ? twin(failed.method) : Method::slices;
        if (next == failed.method || far_slower(way_of(next).cost(r), cost)) return std::nullopt;
        return Attempt{next, failed.threads, failed.slice_elements};
    }
    if (failed.method != Method::slices || failed.slice_elements <= fewest_slice_elements) return std::nullopt;
    return Attempt{Method::slices, failed.threads, failed.slice_elements / 2};
}

// How the parts take a record that the method `method` would count at
// estimated cost `cost`: split among them, or whole by the part whose turn
// it is by record number (the histograms, and a record whose share would
// cost less than `split_from`). Every part decides alike. The one place
// this is decided: make_plan() asks with the record's estimate,
// goes_elsewhere() with a bound of it from the sizes alone.
enum class Turn { split, mine, elsewhere };
Turn turn(Method method, double cost, const Tuning& t, std::uint64_t record)
{
    if (method != Method::histograms && cost / t.share.n >= t.split_from) return Turn::split;
    return record % t.share.n == t.share.k ? Turn::mine : Turn::elsewhere;
}

// The most the cheapest method can cost on a record of these sizes: slices'
// cost, which the sizes bound. The bound takes the smallest slice and the
// dearer cost a value, so that it grows with every size: a record cut short
// by the end of its input is counted with fewer elements than its header
// says, never more.
double cost_bound(const std::array<std::uint64_t, 4>& sizes)
{
    const double values = double(sizes[0]) * double(sizes[1]) + double(sizes[2]) * double(sizes[3]);
    const std::uint64_t rows = std::min(sizes[0], sizes[1]) + std::min(sizes[2], sizes[3]);
    return slices_cost(values, rows, least_slice, sparse_value);
}

}  // namespace

bool goes_elsewhere(const std::array<std::uint64_t, 4>& sizes, const Tuning& t, std::uint64_t record)
{
    if (t.share.n <= 1 || (t.method != Method::cheapest && t.method != Method::slices)) return false;
    // The cheapest method's cost is at most the bound: a record whose bound
    // is too small to split is too small whatever its elements.
    return turn(Method::slices, cost_bound(sizes), t, record) == Turn::elsewhere;
}

bool one_thread_at_most(const std::array<std::uint64_t, 4>& sizes) { return threads_for(cost_bound(sizes), 2) == 1; }

bool light(const std::array<std::uint64_t, 4>& sizes)
{
    // Handing a record to another thread and its answer back costs a few
    // microseconds, waking that thread up included.
    constexpr double handing_over = 1e5;
    return cost_bound(sizes) < handing_over;
}

std::uint64_t side_by_side_memory(unsigned records)
{
    return std::max<std::uint64_t>(budget(machine::room(), most_memory, records) / std::max(records, 1u), 1);
}

void prepare(std::array<List, 4>& lists, const Tuning& tuning)
{
    for (auto& l : lists) sort_ascending(l, tuning.sort_path);
    for (auto& x : lists[3]) x = std::max(x, 0);
}

Plan make_plan(const std::array<List, 4>& lists, std::int64_t Limit, const Tuning& t, std::uint64_t record)
{
    Plan p{.record = record, .share = t.share};
    unsigned most = thread_count(t.threads != 0 ? t.threads : t.parallel);
    Prepared r = prepared(lists, Limit, t, t.memory != 0 ? t.memory : most_memory);
    Method want = t.method;
    if (t.share.n > 1) {
        // Whether the parts split the record: decided on the record within
        // the memory planned when none is given, never the machine's, so
        // that every part decides alike. Slices and the lookups split
        // (count_by_slices and count_by_lookup say how).
        auto [way, cost] = choose(t.memory == 0 ? r : prepared(lists, Limit, t, most_memory), t.method, false);
        const Turn whose = turn(way->method, cost, t, record);
        if (whose == Turn::split) {
            want = way->method;
        } else {
            p.share = {};
            p.elsewhere = whose == Turn::elsewhere;
            if (p.elsewhere) {
                p.method = way->method;
                return p;
            }
        }
    }
    // The method within the memory the options give, or, where it needs more
    // than a few MiB, within the room the process has, the threads' stacks
    // counted.
    const bool split = p.share.n > 1;
    auto [way, cost] = choose(r, want, split);
    if (t.memory == 0 && (way->histogram || r.heads.size() + r.tails.size() >= few_values)) {
        machine::Room now = t.room ? *t.room : machine::room();
        if (t.threads == 0) most = threads_within(now.address_space, most);
        Prepared fitted = prepared(lists, Limit, t, budget(now, most_memory, most));
        auto [fitted_way, fitted_cost] = choose(fitted, want, split);
        if (far_slower(fitted_cost, cost)) throw short_of_memory(lists, r, *way, t, record);
        r = fitted;
        way = fitted_way;
        cost = fitted_cost;
    }
    p.method = way->method;
    p.ns = cost / p.share.n;
    p.threads = t.threads != 0 ? t.threads : threads_for(p.ns, most);
    p.memory = r.memory;
    p.slice = t.slice_elements != 0 ? t.slice_elements : slice_of(r);
    p.r = r;
    return p;
}

u128 count_planned(const std::array<List, 4>& lists, std::int64_t Limit, const Plan& p, const Tuning& t,
                   Progress* progress, const Attempting& attempting)
{
    if (p.elsewhere) return 0;
    Attempt a{p.method, p.threads, p.slice};
    for (;;) {
        try {
            if (progress != nullptr) progress->restart();
            if (attempting) attempting(a);
            return way_of(a.method).count(p.r, a, p.share, t, progress);
        } catch (const std::bad_alloc&) {
            std::optional<Attempt> next = after_shortage(a, p.ns * p.share.n, p.r, p.share.n > 1);
            if (!next)
                throw short_of_memory(lists, prepared(lists, Limit, t, most_memory), way_of(p.method), t, p.record);
            a = *next;
        }
    }
}

std::vector<Estimate> estimate(const std::array<List, 4>& lists, std::int64_t Limit, const Tuning& tuning)
{
    std::vector<Estimate> all;
    if (std::any_of(lists.begin(), lists.end(), [](const List& l) { return l.empty(); })) return all;
    const Plan p = make_plan(lists, Limit, tuning);
    for (const Way& way : ways) all.push_back({way.method, way.name, way.cost(p.r)});
    return all;
}

Method chosen(const std::array<List, 4>& lists, std::int64_t Limit, const Tuning& tuning, std::uint64_t record)
{
    return make_plan(lists, Limit, tuning, record).method;
}

const char* method_name(Method method)
{
    for (const Way& way : ways)
        if (way.method == method) return way.name;
    return "cheapest";
}

u128 count_picks(std::array<List, 4>& lists, std::int64_t Limit, const Tuning& tuning, std::uint64_t record)
{
    if (std::any_of(lists.begin(), lists.end(), [](const List& l) { return l.empty(); })) return 0;
    prepare(lists, tuning);
    return count_planned(lists, Limit, make_plan(lists, Limit, tuning, record), tuning);
}

u128 count_ready(const std::array<List, 4>& lists, std::int64_t Limit, const Tuning& tuning,
                 const Attempting& attempting)
{
    return count_planned(lists, Limit, make_plan(lists, Limit, tuning), tuning, nullptr, attempting);
}

}  // namespace quadcount
