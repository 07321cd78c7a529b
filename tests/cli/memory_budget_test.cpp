// The memory budget that workers share, and what an icon's headers make a job claim.
#include "memory_budget.h"
#include "icon_job.h"

#include <bitloom/icon_info.h>

#include <gtest/gtest.h>
#include <icon_builder.h>

#include <atomic>
#include <thread>
#include <vector>

namespace bitloom::cli {
namespace {

TEST(MemoryBudget, SharesHeldAtOnceNeverExceedTheBudget) {
    MemoryBudget budget(100);
    std::atomic<int> held{0};
    std::atomic<int> mostHeld{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 16; ++i) {
        workers.emplace_back([&, i] {
            for (int round = 0; round < 50; ++round) {
                // 40 or 70: never three at once, never 40 with two 70s.
                const int bytes = (i % 2) ? 40 : 70;
                const MemoryBudget::Share share(budget, std::uint64_t(bytes));
                const int now = held += bytes;
                int seen = mostHeld;
                while (now > seen && !mostHeld.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                held -= bytes;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_LE(mostHeld.load(), 100);
    EXPECT_LE(budget.Peak(), 100u);
    EXPECT_GE(budget.Peak(), 70u);
}

TEST(MemoryBudget, AShareLargerThanTheBudgetWaitsToRunAlone) {
    MemoryBudget budget(100);
    std::atomic<bool> bigDone{false};
    std::thread big;
    {
        const MemoryBudget::Share small(budget, 10);
        big = std::thread([&] {
            const MemoryBudget::Share whole(budget, 500);
            bigDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(bigDone) << "ran beside another share";
    }
    big.join();
    EXPECT_TRUE(bigDone);
    EXPECT_EQ(budget.Peak(), 100u);
}

TEST(JobMemory, FollowsThePlanarHeadersWithinThePictureLimit) {
    constexpr std::uint64_t kMiB = 1 << 20;
    const auto claimed = [](std::uint16_t width, std::uint16_t height, bool converting) {
        testing::IconParts parts;
        parts.unselected = testing::ImageHeader(width, height, 0, 1);
        parts.selected = testing::ImageHeader(width, height, 0, 1);
        parts.hasToolTypes = false;
        return JobMemoryClaimed(InspectIcon(testing::BuildIcon(parts)), converting);
    };
    // Small pictures claim the floor that covers every other kind of picture: 4 MiB each.
    EXPECT_EQ(claimed(48, 48, false), 12 * kMiB);
    EXPECT_EQ(claimed(48, 48, true), 16 * kMiB);
    // Two 4096 by 4096 pictures: 64 MiB each, with the decoder's working copies, and while
    // writing the file of one of them.
    EXPECT_EQ(claimed(4096, 4096, false), 192 * kMiB);
    EXPECT_EQ(claimed(4096, 4096, true), 256 * kMiB);
    // Larger claims are refused by the reader; they claim no more than the limit.
    EXPECT_EQ(claimed(65535, 65535, false), 192 * kMiB);
    // A file too large to be looked at claims the most there is.
    IconInfo huge;
    huge.fileSize = kMaxIconFileBytes + 1;
    EXPECT_EQ(JobMemoryClaimed(huge, true), 256 * kMiB);
}

}  // namespace
}  // namespace bitloom::cli
