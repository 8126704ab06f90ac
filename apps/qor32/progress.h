// Progress of long work on standard error, and Ctrl-C as a request to stop.
//
// Nothing is shown for work that ends within a second. On a terminal one line is redrawn as a
// bar; otherwise a plain line is written at every tenth of the work.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <utility>

namespace qor::cli {

class Progress {
  public:
    using Clock = std::function<double()>;  // seconds
    Progress(std::FILE* out, std::string label, bool terminal, Clock clock = steadySeconds);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // fraction of the work done, 0 ... 1.
    void update(double fraction);
    // Ends the display (a finished bar or a last line), when anything was shown.
    void finish();

    static double steadySeconds();
    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

  private:
    std::FILE* out_;
    std::string label_;
    bool terminal_;
    Clock clock_;
    double start_;
    int shownPercent_ = -1;
    bool finished_ = false;
};

// Ctrl-C (SIGINT) or SIGTERM sets a flag that long work polls; a second one ends the program at
// once.
void installInterruptHandler();
bool interrupted();
// The exit status of a stopped run: 128 + the number of the signal (130 for Ctrl-C).
int interruptStatus();
// Ends a stopped run: removes the result files being written and exits with interruptStatus().
[[noreturn]] void exitInterrupted();

// Runs work that cannot poll the flag itself on a thread of its own and waits for it; when a stop
// request comes first, the run ends at once through exitInterrupted().
template <class Work>
auto runStoppable(Work&& work) -> decltype(work()) {
    auto result = std::async(std::launch::async, std::forward<Work>(work));
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (interrupted()) exitInterrupted();
    return result.get();
}
// The flag itself, for work that polls it on other threads.
const std::atomic<bool>& interruptFlag();

}  // namespace qor::cli
