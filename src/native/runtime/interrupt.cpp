#include "native/runtime/interrupt.hpp"

#include <thread>

namespace kelda::native {

namespace {

std::atomic<InterruptHook> g_hook{nullptr};

struct PollClock {
    unsigned calls = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

thread_local PollClock t_clock;

bool hook_says_stop() noexcept {
    const InterruptHook hook = g_hook.load(std::memory_order_acquire);
    return hook != nullptr && hook();
}

bool due() noexcept {
    PollClock& c = t_clock;
    if (++c.calls < kPollStride) return false;
    c.calls = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - c.last < kPollInterval) return false;
    c.last = now;
    return true;
}

}  // namespace

const char* Interrupted::what() const noexcept { return "interrupted"; }

void set_interrupt_hook(InterruptHook hook) noexcept { g_hook.store(hook, std::memory_order_release); }

void poll_interrupt() {
    if (due() && hook_says_stop()) throw Interrupted();
}

void poll_interrupt_now() {
    t_clock.calls = 0;
    t_clock.last = std::chrono::steady_clock::now();
    if (hook_says_stop()) throw Interrupted();
}

void InterruptFlag::poll() noexcept {
    if (!raised() && due() && hook_says_stop()) raised_.store(true, std::memory_order_relaxed);
}

void InterruptFlag::leave(bool polling, int team) noexcept {
    left_.fetch_add(1, std::memory_order_acq_rel);
    if (!polling) return;
    while (left_.load(std::memory_order_acquire) < team && !raised()) {
        poll();
        std::this_thread::yield();
    }
}

void InterruptFlag::throw_if_raised() const {
    if (raised()) throw Interrupted();
}

}  // namespace kelda::native
