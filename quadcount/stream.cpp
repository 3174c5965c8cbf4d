// Records counted side by side; see stream.hpp.
#include "stream.hpp"

#include "io/output.hpp"

#include <new>
#include <system_error>

namespace quadcount {

namespace {

// The stream whose workers a failing exit stops first (io::fail).
Stream* running = nullptr;

}  // namespace

Stream::Stream(io::Output& out, unsigned workers, std::size_t most_jobs, std::uint64_t most_bytes,
               std::atomic<std::uint64_t>& written)
    : out_(out), written_(written), most_jobs_(std::max<std::size_t>(most_jobs, 1)), most_bytes_(most_bytes)
{
    try {
        for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those started, and the caller, run every job.
    } catch (const std::bad_alloc&) {
    }
    running = this;
    io::before_exit = [] {
        if (running != nullptr) running->stop();
    };
}

Stream::~Stream()
{
    io::before_exit = nullptr;
    running = nullptr;
    stop();
}

void Stream::stop()
{
    {
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& w : workers_)
        if (w.joinable() && w.get_id() != std::this_thread::get_id()) w.join();
}

void Stream::work()
{
    std::unique_lock lock(m_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || taken_ < slots_.size(); });
        if (stopping_) return;
        run_next(lock);
    }
}

void Stream::run_next(std::unique_lock<std::mutex>& lock)
{
    Slot& slot = slots_[taken_];  // references to a deque's elements outlive pushes at its ends
    std::unique_ptr<Job> job = std::move(slot.job);
    for (++taken_; taken_ < slots_.size() && !slots_[taken_].job; ++taken_) {}
    lock.unlock();
    std::string answer;
    std::exception_ptr failure;
    try {
        answer = job->run();
    } catch (...) {
        failure = std::current_exception();
    }
    job.reset();  // its lists go now, not when the answer is written
    lock.lock();
    slot.answer = std::move(answer);
    slot.failure = failure;
    slot.done = true;
    done_.notify_all();
}

void Stream::write_done(std::unique_lock<std::mutex>& lock)
{
    std::string answers;
    std::exception_ptr failure;
    std::uint64_t n = 0;
    while (!slots_.empty() && slots_.front().done && !failure) {
        answers += slots_.front().answer;
        n += !slots_.front().failure;
        failure = slots_.front().failure;
        bytes_ -= slots_.front().bytes;
        slots_.pop_front();
        --taken_;
    }
    if (answers.empty() && !failure) return;
    // Written without the lock: a write that fails ends the program, and
    // stops the workers first (io::before_exit).
    lock.unlock();
    out_.write(answers);
    written_.fetch_add(n, std::memory_order_relaxed);
    if (failure) std::rethrow_exception(failure);
    lock.lock();
}

void Stream::ready(std::string answer)
{
    std::unique_lock lock(m_);
    slots_.push_back({nullptr, std::move(answer), nullptr, 0, true});
    if (taken_ + 1 == slots_.size()) ++taken_;
    write_done(lock);
}

void Stream::submit(std::unique_ptr<Job> job, std::uint64_t bytes)
{
    std::unique_lock lock(m_);
    slots_.push_back({std::move(job), {}, nullptr, bytes, false});
    bytes_ += bytes;
    work_.notify_one();
    while (slots_.size() > most_jobs_ || (bytes_ > most_bytes_ && slots_.size() > 1)) {
        if (taken_ < slots_.size())
            run_next(lock);
        else
            done_.wait(lock, [this] { return slots_.front().done; });
        write_done(lock);
    }
    write_done(lock);
}

void Stream::drain()
{
    std::unique_lock lock(m_);
    while (!slots_.empty()) {
        if (taken_ < slots_.size())
            run_next(lock);
        else
            done_.wait(lock, [this] { return slots_.front().done; });
        write_done(lock);
    }
}

}  // namespace quadcount
