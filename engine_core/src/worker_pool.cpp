/*
 * Runs work on several threads. `runOnThreads` starts up to `threads` - 1 helpers through a
 * `ThreadStarter`, runs `caller` on the current thread and joins every helper. `forEachTask`
 * builds on it, handing out the indices 0 to `count` - 1 through a shared atomic counter.
 */
#include "qor/engine/worker_pool.h"

#include <atomic>
#include <utility>
#include <vector>

namespace qor::engine {

ThreadStarter plainThreads() {
    return [](std::function<void()> body) { return std::thread(std::move(body)); };
}

std::int64_t runOnThreads(std::int64_t threads, const std::function<void()>& helper,
                          const std::function<void()>& caller, const ThreadStarter& start) {
    std::vector<std::thread> helpers;
    // The helpers are waited for however the caller's share ends.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } joiner{helpers};
    try {
        // Reserving first keeps `push_back` from reallocating once threads run. A `bad_alloc`
        // here, or a throwing `start`, only lowers the number of helpers.
        if (threads > 1) helpers.reserve(static_cast<std::size_t>(threads - 1));
        for (std::int64_t i = 1; i < threads; ++i) helpers.push_back(start(helper));
    } catch (...) {
        // The threads that did start, and this one, do the work.
    }
    const auto started = static_cast<std::int64_t>(helpers.size());
    caller();
    // Reports how many helpers actually started, from 0 to `threads` - 1.
    return started;
}

void forEachTask(std::int64_t count, std::int64_t threads,
                 const std::function<void(std::int64_t)>& task, const ThreadStarter& start) {
    if (count <= 0) return;
    // Never more threads than tasks. With one thread, the tasks run in order on the caller's
    // thread.
    if (threads > count) threads = count;
    if (threads <= 1) {
        for (std::int64_t i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<std::int64_t> next{0};
    const auto work = [&] {
        // Each `fetch_add` hands out one index, so each index below `count` goes to one thread.
        // For example, with count 5 and 2 threads, both loops stop once the counter reaches 5.
        for (std::int64_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    runOnThreads(threads, work, work, start);
}

}  // namespace qor::engine
