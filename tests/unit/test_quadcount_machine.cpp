// quadcount: the threads of a count, and the CPUs and memory the process
// may use as the kernel tells them.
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

// Where no thread can be started (here: no address space left for a stack),
// parallel_for does every task on the calling thread, each once, and a task
// that throws still reaches the caller.
TEST(Parallel, WithoutThreadsTheCallerDoesEveryTask)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer needs address space of its own";
#endif
#endif
    if (threads(2) < 2) GTEST_SKIP() << "no threads here, where one that starts could hang";
    std::vector<std::thread::id> ran(1000);
    std::vector<int> times(ran.size());
    rlimit old{};
    if (!limit_address_space(mapped(), old)) GTEST_SKIP() << "no address space limit can be set here";
    bool threw = false;
    quadcount::parallel_for(ran.size(), 8, [&](std::size_t i) {
        ran[i] = std::this_thread::get_id();
        ++times[i];
    });
    try {
        quadcount::parallel_for(ran.size(), 8, [&](std::size_t i) {
            if (i == 500) throw std::runtime_error("task 500");
        });
    } catch (const std::runtime_error&) {
        threw = true;
    }
    setrlimit(RLIMIT_AS, &old);
    EXPECT_TRUE(threw);
    EXPECT_EQ(std::count(times.begin(), times.end(), 1), static_cast<long>(times.size()));
    EXPECT_EQ(std::count(ran.begin(), ran.end(), std::this_thread::get_id()), static_cast<long>(ran.size()));
}

// The CPU quota of a cgroup v2 tree: the least along the process's path,
// rounded up; the affinity mask caps the count.
TEST(Cpus, QuotaAlongTheCgroupPathTheCgroupsMemoryAndTheAffinityMask)
{
    EXPECT_EQ(machine::quota_cpus("max 100000\n"), 0u);
    EXPECT_EQ(machine::quota_cpus("200000 100000\n"), 2u);
    EXPECT_EQ(machine::quota_cpus("150000 100000\n"), 2u);
    EXPECT_EQ(machine::quota_cpus("50000 100000\n"), 1u);
    for (const char* junk : {"", "100000", "x 100000", "100000 0", "0 100000"})
        EXPECT_EQ(machine::quota_cpus(junk), 0u) << junk;
    EXPECT_EQ(machine::cgroup_folder("0::/a/b\n"), "/a/b");
    EXPECT_EQ(machine::cgroup_folder("12:cpu:/x\n0::/\n"), "/");
    EXPECT_EQ(machine::cgroup_folder("12:cpu:/x\n"), "");

    auto root = std::filesystem::temp_directory_path() / ("cpus-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "a/b/c");
    auto put = [&](const char* where, const char* text) { std::ofstream(root / where / "cpu.max") << text; };
    put("a", "400000 100000\n");
    put("a/b", "max 100000\n");
    put("a/b/c", "250000 100000\n");
    EXPECT_EQ(machine::cgroup_cpus(root.string(), "0::/a/b\n"), 4u);    // from the folder above
    EXPECT_EQ(machine::cgroup_cpus(root.string(), "0::/a/b/c\n"), 3u);  // the least on the way up
    EXPECT_EQ(machine::cgroup_cpus(root.string(), "0::/elsewhere\n"), 0u);
    put("", "100000 100000\n");  // the tree's root, as a container sees its own
    EXPECT_EQ(machine::cgroup_cpus(root.string(), "0::/a/b/c\n"), 1u);
    // The memory a cgroup has left, from the same tree.
    std::ofstream(root / "a/memory.max") << "300000000\n";
    std::ofstream(root / "a/memory.current") << "100000000\n";
    std::ofstream(root / "a/b/memory.max") << "max\n";
    EXPECT_EQ(machine::cgroup_memory_left(root.string(), "0::/a\n"), 200000000u);
    EXPECT_EQ(machine::cgroup_memory_left(root.string(), "0::/a/b\n"), 200000000u);  // the limit above
    EXPECT_EQ(machine::cgroup_memory_left(root.string(), "0::/elsewhere\n"), machine::Room::unlimited);
    EXPECT_EQ(machine::cgroup_memory_left(root.string(), "1:memory:/a\n"), machine::Room::unlimited);
    std::filesystem::remove_all(root);

    // Under a one-CPU affinity mask the count is 1.
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    unsigned cpus = machine::affinity_cpus();
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(cpus, 1u);
}

// The OpenMP variables as nproc(1), the independent judge, reads them: the
// same count from the same CPUs for each pair of values.
TEST(Cpus, OpenMPVariablesAsNprocReadsThem)
{
    auto nproc = [](const std::string& env) {
        std::string command = "env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT " + env + " nproc 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        unsigned long long n = 0;
        if (p == nullptr || std::fscanf(p, "%llu", &n) != 1) n = 0;
        if (p != nullptr) pclose(p);
        return static_cast<unsigned>(std::min<unsigned long long>(n, 1u << 20));
    };
    const unsigned cpus = nproc("");
    if (cpus == 0) GTEST_SKIP() << "no nproc to compare with";
    const char* values[] = {
        nullptr, "", "3", "64", "0", "-2", "x", "4,2", "2x", " 5", "+5", "6 ,1", "99999999999999999999"};
    for (const char* threads : values)
        for (const char* limit : values) {
            std::string env;
            if (threads != nullptr) env += "OMP_NUM_THREADS='" + std::string(threads) + "' ";
            if (limit != nullptr) env += "OMP_THREAD_LIMIT='" + std::string(limit) + "' ";
            unsigned want = nproc(env);  // a count past 2^20 is taken as 2^20
            EXPECT_EQ(machine::openmp_threads(cpus, threads, limit), want) << env;
        }
}

}  // namespace
