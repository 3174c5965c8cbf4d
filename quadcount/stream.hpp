// Stream: records counted side by side, their answers written in input order.
//
// What: the record loop submits each record that counts on one thread as a
// job; worker threads, and the caller while it waits for room, run the jobs
// oldest first, and the caller writes each answer once every answer before
// it is written. An answer that failed (out of memory) is rethrown where it
// would have been written, so the answers before it are out first. At most
// `most_jobs` jobs and `most_bytes` of their data are in flight; a job past
// that waits, the caller running the oldest jobs meanwhile. Busy threads:
// the workers and the caller, never more.
// Cost: a lock and a wake-up per job (microseconds), against jobs of up to
// about 16 ms.
// Tested: tests/unit/test_quadcount_records.cpp (random streams at 1 to 64 threads,
// byte for byte the one-thread answers; a failure in the middle); the
// interactive, memory and I/O-fault scripts at many threads; TSan preset.
// Gain: 1,000 records of 4 x 1,000 wide on 2 CPUs in about half the time of
// one (docs/PERFORMANCE.md, "Records side by side").
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace io {
class Output;
}

namespace quadcount {

class Stream {
public:
    // A record's count, run once, on any thread; its answer with its newline.
    struct Job {
        virtual ~Job() = default;
        virtual std::string run() = 0;
    };

    // Starts `workers` threads (as many as can be had; none: the caller
    // runs every job) that write nothing; answers go to `out`, each counted
    // in `written` as it goes.
    Stream(io::Output& out, unsigned workers, std::size_t most_jobs, std::uint64_t most_bytes,
           std::atomic<std::uint64_t>& written);
    // Stops the workers once their jobs end; answers not written are dropped.
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The next answer, known already.
    void ready(std::string answer);
    // The next answer, from `job`, which holds `bytes` of data.
    void submit(std::unique_ptr<Job> job, std::uint64_t bytes);
    // Runs and writes every answer submitted; rethrows the first failure.
    void drain();
    // Whether every answer given is written: then the next may be written
    // straight out. (The caller's own view: only the caller adds answers.)
    bool idle() const { return slots_.empty(); }

private:
    struct Slot {
        std::unique_ptr<Job> job;  // none once it has run, or for an answer known
        std::string answer;
        std::exception_ptr failure;
        std::uint64_t bytes = 0;
        bool done = false;
    };

    void work();
    // Runs the oldest job not yet taken, with the lock held on entry and exit.
    void run_next(std::unique_lock<std::mutex>& lock);
    // Writes the answers done at the front; the lock is held on entry and exit.
    void write_done(std::unique_lock<std::mutex>& lock);
    void stop();

    io::Output& out_;
    std::atomic<std::uint64_t>& written_;
    std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<Slot> slots_;  // in input order: the front is the next to write
    std::size_t taken_ = 0;   // slots from the front whose jobs have been taken
    std::size_t most_jobs_;
    std::uint64_t most_bytes_, bytes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quadcount
