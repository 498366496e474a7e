/*
 * Keeps a fixed table of mapped ranges, each with its message already built, and a SIGBUS handler
 * that looks the faulting address up in it. The message is put together at registration because
 * the handler must not allocate. A match writes it and exits; otherwise the default action is
 * restored and the signal raised again.
 */
#include "engine/io/mapping_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace omvik {

namespace {

struct Guarded {
    const char* first = nullptr;
    std::size_t size = 0;
    char message[512] = {};  // the whole line, written as it is
    std::size_t length = 0;
};

constexpr std::size_t kMostGuarded = 256;
Guarded guarded[kMostGuarded];
std::atomic<std::size_t> guarded_count{0};

// Only async-signal-safe calls: write and _exit.
void on_bus_error(int signal, siginfo_t* info, void*) {
    const auto* at = static_cast<const char*>(info->si_addr);
    const std::size_t count = guarded_count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
        const Guarded& mapping = guarded[i];
        // The end is exclusive: 0x2000 bytes at 0x1000 match 0x1000 to 0x2fff, not 0x3000.
        if (at >= mapping.first && at < mapping.first + mapping.size) {
            ssize_t ignored = ::write(STDERR_FILENO, mapping.message, mapping.length);
            (void)ignored;
            ::_exit(2);
        }
    }
    // Not ours: raised again as it would have been.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void guard_mapping(const void* data, std::size_t size, const std::string& file, const std::string& what) {
    // Calls must not overlap: two at once would read the same count and fill the same slot.
    const std::size_t slot = guarded_count.load(std::memory_order_relaxed);
    if (!data || size == 0 || slot == kMostGuarded) return;
    Guarded& mapping = guarded[slot];
    mapping.first = static_cast<const char*>(data);
    mapping.size = size;
    const std::string line = "omvik: " + file + ": " + what + "\n";
    mapping.length = std::min(line.size(), sizeof mapping.message);
    std::memcpy(mapping.message, line.data(), mapping.length);
    if (slot == 0) {
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, nullptr);
    }
    // Stored last, with release order, so the handler's acquire load never counts a slot still
    // being filled.
    guarded_count.store(slot + 1, std::memory_order_release);
}

}  // namespace omvik
