#pragma once
// The threads a query's runs are searched on: by default started for one
// answer and joined at its end; a caller that answers again and again may
// lend threads it keeps instead, sparing each answer their start and join.

#include <functional>
#include <thread>
#include <vector>

namespace omvik {

class RunThreads {
public:
    // Runs `work` on a thread of its own; false when no thread can be had.
    virtual bool start(std::function<void()> work) = 0;
    // Returns once every work started has returned.
    virtual void join() = 0;

protected:
    ~RunThreads() = default;
};

// Threads started for the works and joined.
class OwnThreads final : public RunThreads {
public:
    ~OwnThreads() { join(); }
    bool start(std::function<void()> work) override;
    void join() override;

private:
    std::vector<std::thread> threads_;
};

}  // namespace omvik
