// Cooperative interruption of long native loops.
//
// The core knows nothing of the interpreter. The binding layer installs one
// process-wide hook that answers "should the running call stop?" (it looks
// for a pending Ctrl-C). Long loops call poll_interrupt() between units of
// work: it counts calls, reads the clock only every kPollStride calls and
// consults the hook at most every kPollInterval per thread, so a loop that is
// never interrupted pays little more than an increment per unit.
//
// Only the thread that entered the native call may poll (the hook may take
// the interpreter lock). Parallel regions poll on their first thread and tell
// the others through an InterruptFlag.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>

namespace kelda::native {

// Thrown out of a loop whose hook asked it to stop. It carries no message of
// its own: the binding layer raises the interpreter's pending exception.
class Interrupted : public std::exception {
public:
    const char* what() const noexcept override;
};

// Returns true when the running call should stop. Called only by the thread
// that entered the native call; it may block briefly.
using InterruptHook = bool (*)() noexcept;

// Installs the hook (nullptr: never stop). Process-wide.
void set_interrupt_hook(InterruptHook hook) noexcept;

// How often the clock is read (calls) and the hook consulted (time).
inline constexpr unsigned kPollStride = 64;
inline constexpr std::chrono::milliseconds kPollInterval{50};

// Consults the hook when kPollInterval has passed since this thread last did;
// throws Interrupted when it asks to stop.
void poll_interrupt();

// Consults the hook now, whatever the time; throws Interrupted when it asks
// to stop.
void poll_interrupt_now();

// Shared by the threads of one parallel region: the first thread polls and
// raises the flag, every thread checks it before each unit of work, and the
// caller rethrows after the region with throw_if_raised().
class InterruptFlag {
public:
    // On the polling thread: polls and raises the flag instead of throwing.
    void poll() noexcept;
    bool raised() const noexcept { return raised_.load(std::memory_order_relaxed); }
    // Each of the team's `team` threads calls this when its share is done. The
    // polling thread keeps polling until every thread has left, so that a
    // slower share can still be interrupted.
    void leave(bool polling, int team) noexcept;
    void throw_if_raised() const;

private:
    std::atomic<bool> raised_{false};
    std::atomic<int> left_{0};
};

}  // namespace kelda::native
