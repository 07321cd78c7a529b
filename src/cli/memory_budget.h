// Memory for pictures shared by all workers of a run: a job waits until what it may need
// fits beside what the jobs being worked on hold, so the run's peak stays within the budget
// whatever the number of workers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace bitloom::cli {

class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t bytes) : total_(bytes) {}

    // Holds part of the budget while it lives.
    class Share {
    public:
        Share(MemoryBudget& budget, std::uint64_t bytes);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        MemoryBudget& budget_;
        std::uint64_t bytes_;
    };

    std::uint64_t Total() const { return total_; }
    // The most ever held at once (for tests).
    std::uint64_t Peak() const;

private:
    // Waits until bytes fit; a request larger than the whole budget waits until nothing else
    // is held and then runs alone. Returns what was taken.
    std::uint64_t Take(std::uint64_t bytes);
    void Give(std::uint64_t bytes);

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t held_ = 0;
    std::uint64_t peak_ = 0;
};

}  // namespace bitloom::cli
