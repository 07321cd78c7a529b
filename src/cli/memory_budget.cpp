#include "memory_budget.h"

#include <algorithm>

namespace bitloom::cli {

MemoryBudget::Share::Share(MemoryBudget& budget, std::uint64_t bytes)
    : budget_(budget), bytes_(budget.Take(bytes)) {}

MemoryBudget::Share::~Share() {
    budget_.Give(bytes_);
}

std::uint64_t MemoryBudget::Take(std::uint64_t bytes) {
    bytes = std::min(bytes, total_);
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return total_ - held_ >= bytes; });
    held_ += bytes;
    peak_ = std::max(peak_, held_);
    return bytes;
}

void MemoryBudget::Give(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

std::uint64_t MemoryBudget::Peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

}  // namespace bitloom::cli
