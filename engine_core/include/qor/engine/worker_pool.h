// The engines' one way of spreading work over threads: a number of tasks, each done exactly once,
// by the calling thread and as many helper threads as are asked for and can be started.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace qor::engine {

// Starts one helper thread; it may throw as std::thread does when no thread can be had.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// std::thread itself.
ThreadStarter plainThreads();

// Runs `helper` on up to `threads` - 1 helper threads and then `caller` on the calling thread, and
// waits for the helpers. A helper that cannot be started is left out, and no further one is tried:
// the work is shared so that the threads that did start, and the caller, do all of it. Returns the
// number of helpers that ran. `helper` must not throw; the helpers are waited for even when
// `caller` throws.
std::int64_t runOnThreads(std::int64_t threads, const std::function<void()>& helper,
                          const std::function<void()>& caller,
                          const ThreadStarter& start = plainThreads());

// Calls task(i) once for every i in 0 ... count - 1, spread over up to `threads` threads (the
// calling thread among them). Tasks are taken in order from a shared counter, so a task's result
// must not depend on the thread that runs it.
void forEachTask(std::int64_t count, std::int64_t threads,
                 const std::function<void(std::int64_t)>& task,
                 const ThreadStarter& start = plainThreads());

}  // namespace qor::engine
