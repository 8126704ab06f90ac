/*
 * Reports the progress of long work on a stream and turns SIGINT or SIGTERM into a flag that the
 * work polls. A Progress stays silent until one second of its clock has passed. After that it
 * redraws a bar on a terminal, or otherwise writes a line at each new tenth. finish() closes
 * whatever was shown, and the destructor calls it. The signal handler only records the first
 * signal and ends the program on the second. exitInterrupted() removes the active staging folder
 * through ResultSet before exiting with the signal's status.
 */
#include "progress.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "result_set.h"

namespace qor::cli {

namespace {
std::atomic<bool> gInterrupted{false};
std::atomic<int> gSignal{0};

extern "C" void onInterrupt(int signal) {
    // exchange returns the previous value, so only a second signal finds true; it exits at once
    // without unwinding, with status 130 for a second SIGINT.
    if (gInterrupted.exchange(true)) std::_Exit(128 + signal);
    gSignal.store(signal);
}
}  // namespace

Progress::Progress(std::FILE* out, std::string label, bool terminal, Clock clock)
    : out_(out),
      label_(std::move(label)),
      terminal_(terminal),
      clock_(std::move(clock)),
      start_(clock_()) {}

Progress::~Progress() {
    finish();
}

double Progress::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Progress::stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void Progress::update(double fraction) {
    // Calls within the first second leave shownPercent_ at -1, so work that ends that soon shows
    // nothing at all, not even from finish().
    if (finished_ || clock_() - start_ < 1.0) return;
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (terminal_) {
        // A terminal line is redrawn only when the whole percent changes.
        if (percent == shownPercent_) return;
        constexpr int kWidth = 30;
        // The bar has 30 cells; at 45 % it fills 45 * 30 / 100 = 13 of them.
        const int filled = percent * kWidth / 100;
        std::fprintf(out_, "\r%s [%s%s] %3d%%", label_.c_str(),
                     std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(kWidth - filled), '-').c_str(), percent);
    } else {
        // Off a terminal, a line is written only when the tens digit changes: 37 and then 39 print
        // one "30%" line. The shownPercent_ >= 0 test is needed because -1 / 10 is 0, which would
        // otherwise hide a first update below 10 %.
        if (percent / 10 == shownPercent_ / 10 && shownPercent_ >= 0) return;
        std::fprintf(out_, "%s: %d%%\n", label_.c_str(), percent / 10 * 10);
    }
    std::fflush(out_);
    shownPercent_ = percent;
}

void Progress::finish() {
    if (finished_) return;
    finished_ = true;
    // Nothing was ever drawn, so there is no line to end.
    if (shownPercent_ < 0) return;
    if (terminal_)
        std::fprintf(out_, "\n");
    else if (shownPercent_ < 100)
        std::fprintf(out_, "%s: done\n", label_.c_str());
    std::fflush(out_);
}

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A parent may have started this program with the signals blocked; they must arrive.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

bool interrupted() {
    return gInterrupted.load();
}

int interruptStatus() {
    const int signal = gSignal.load();
    // With no signal recorded, the status falls back to SIGINT's, 128 + 2 = 130.
    return 128 + (signal ? signal : SIGINT);
}

void exitInterrupted() {
    ResultSet::discardActive();
    std::fprintf(stderr, "qor32: stopped; no results written\n");
    // Flushes every output stream, because _Exit does not flush them.
    std::fflush(nullptr);
    std::_Exit(interruptStatus());
}

const std::atomic<bool>& interruptFlag() {
    return gInterrupted;
}

}  // namespace qor::cli
