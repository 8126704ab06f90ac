// The worker pool: every task once, whatever the thread count, and also when a helper thread
// cannot be started.
#include "qor/engine/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace qor::engine::test {
namespace {

// Starts `allowed` threads, then fails as std::thread does when the system has no more.
ThreadStarter failingAfter(int allowed) {
    // The counter is shared by every copy of the returned starter. fetch_add returns the count
    // before this start, so with allowed = 2 the calls that see 0 and 1 start threads and the call
    // that sees 2 throws, as does every call after it.
    auto started = std::make_shared<std::atomic<int>>(0);
    return [started, allowed](std::function<void()> body) {
        if (started->fetch_add(1) >= allowed)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
}

// Each task index gets its own atomic counter, so tasks on different threads count without a lock;
// the counts are then copied out as plain ints for comparison.
std::vector<int> runCounting(std::int64_t count, std::int64_t threads, const ThreadStarter& start) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    forEachTask(
        count, threads, [&](std::int64_t i) { runs[static_cast<std::size_t>(i)].fetch_add(1); },
        start);
    return {runs.begin(), runs.end()};
}

TEST(WorkerPool, EveryTaskRunsOnceWhateverTheThreadsAndFailures) {
    struct Case {
        const char* what;
        std::int64_t count, threads;
        // As the case names count them, the thread count includes the caller, so 8 threads means
        // seven helpers.
        int threadsThatStart;  // -1: all
    };
    const Case cases[] = {
        {"no task", 0, 4, -1},
        {"one thread", 37, 1, -1},
        {"more threads than tasks", 3, 16, -1},
        {"eight threads", 1000, 8, -1},
        {"no helper starts", 500, 8, 0},
        {"two of seven helpers start", 500, 8, 2},
        {"the last helper fails", 500, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThreadStarter start =
            c.threadsThatStart < 0 ? plainThreads() : failingAfter(c.threadsThatStart);
        const std::vector<int> runs = runCounting(c.count, c.threads, start);
        // The size is checked first, so a task given an index outside 0 ... count - 1 shows up
        // here and not as an access out of range.
        ASSERT_EQ(static_cast<std::int64_t>(runs.size()), c.count);
        for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "task " << i;
    }
}

TEST(WorkerPool, AFailedStartStopsFurtherStartsAndTheCallerWorks) {
    std::atomic<int> helpers{0}, callers{0};
    const std::int64_t ran = runOnThreads(
        6, [&] { helpers.fetch_add(1); }, [&] { callers.fetch_add(1); }, failingAfter(2));
    // ran counts only the helpers that started; after the third start fails none is tried again,
    // and the caller's own body still runs once.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(helpers.load(), 2);
    EXPECT_EQ(callers.load(), 1);
}

TEST(WorkerPool, TheHelpersAreWaitedForWhenTheCallerThrows) {
    std::atomic<int> finished{0};
    EXPECT_THROW(runOnThreads(
                     4,
                     [&] {
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         finished.fetch_add(1);
                     },
                     [] { throw std::runtime_error("caller"); }),
                 std::runtime_error);
    // All three helpers are still sleeping when the caller throws, so a count of 3 means
    // runOnThreads joined them before the exception reached the test.
    EXPECT_EQ(finished.load(), 3);
}

}  // namespace
}  // namespace qor::engine::test
