#pragma once
// RDKit recurses once per atom in places (its ring search, its mol block
// reader): a thread's usual 8 MB stack overflows on a V3000 ring of 100,000
// atoms, and so does a 32 MB one. omvik-chem runs RDKit only on threads with
// 64 MB stacks (reserved, not used until touched), twice what the largest
// record it reads (50,000 atoms) needs.

#include <functional>
#include <system_error>
#include <thread>

namespace omvik {

// Makes 64 MB the stack size of every thread the process creates after
// the call; false when the system refuses it.
bool use_large_thread_stacks();

// Runs `work` on a thread of its own with such a stack, and waits for it;
// on the calling thread when no thread can start (memory is short).
template <class Work>
void run_on_large_stack(Work&& work) {
    use_large_thread_stacks();
    std::thread thread;
    try {
        thread = std::thread(std::ref(work));
    } catch (const std::system_error&) {
        work();
        return;
    }
    thread.join();
}

}  // namespace omvik
