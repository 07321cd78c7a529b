// The worker pool: results come back in submission order, each once, on the submitting
// thread; no more than the window of jobs is ever between submission and delivery; and a
// slow delivery does not hold up the work.
#include "pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>

namespace bitloom::cli {
namespace {

struct PoolCase {
    unsigned workers;
    std::size_t window;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.workers << " workers, window " << c.window;
}

class OrderedPipelineTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(OrderedPipelineTest, DeliversEveryResultOnceInSubmissionOrder) {
    const auto [workers, window] = GetParam();
    constexpr int kJobs = 300;
    std::vector<int> delivered;
    std::atomic<long> started{0};
    std::atomic<long> done{0};
    long mostInFlight = 0;  // written by the delivering thread only

    // Uneven work so that later jobs often finish before earlier ones.
    std::vector<int> pauses(kJobs);
    std::mt19937 random(7);
    for (int& p : pauses) p = int(random() % 200);

    {
        OrderedPipeline<int, int> pipeline(
            workers, window,
            [&](int& job) {
                ++started;
                std::this_thread::sleep_for(std::chrono::microseconds(pauses[std::size_t(job)]));
                return job * 10;
            },
            [&](int& result) {
                mostInFlight = std::max(mostInFlight, started.load() - done.load());
                delivered.push_back(result / 10);
                ++done;
            });
        for (int i = 0; i < kJobs; ++i) pipeline.Submit(i);
        pipeline.Finish();
        EXPECT_EQ(delivered.size(), std::size_t(kJobs));  // all delivered when Finish returns
    }
    std::vector<int> expected(kJobs);
    for (int i = 0; i < kJobs; ++i) expected[std::size_t(i)] = i;
    EXPECT_EQ(delivered, expected);
    EXPECT_LE(mostInFlight, long(window));
}

INSTANTIATE_TEST_SUITE_P(Pools, OrderedPipelineTest,
                         ::testing::Values(PoolCase{1, 1}, PoolCase{1, 4}, PoolCase{4, 3},
                                           PoolCase{4, 16}, PoolCase{8, 2}));

TEST(OrderedPipeline, DeliversOnTheSubmittingThreadWhileTheWorkersGoOn) {
    // The first job ends once every job is submitted, and its delivery waits until every
    // job has been worked on. With one worker, that only ends if the worker is never the
    // one delivering.
    constexpr int kJobs = 12;
    std::mutex mutex;
    std::condition_variable changed;
    int worked = 0;
    bool allSubmitted = false;
    bool sawAllWorked = false;
    std::vector<std::thread::id> deliveredOn;
    const auto waitFor = [&](auto condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    };
    OrderedPipeline<int, int> pipeline(
        1, kJobs,
        [&](int& job) {
            if (job == 0) waitFor([&] { return allSubmitted; });
            std::lock_guard lock(mutex);
            ++worked;
            changed.notify_all();
            return job;
        },
        [&](int& result) {
            deliveredOn.push_back(std::this_thread::get_id());
            if (result == 0) sawAllWorked = waitFor([&] { return worked == kJobs; });
        });
    for (int i = 0; i < kJobs; ++i) pipeline.Submit(i);
    {
        std::lock_guard lock(mutex);
        allSubmitted = true;
        changed.notify_all();
    }
    pipeline.Finish();
    EXPECT_TRUE(sawAllWorked);
    ASSERT_EQ(deliveredOn.size(), std::size_t(kJobs));
    for (const auto& id : deliveredOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(OrderedPipeline, FinishesWithoutJobs) {
    int delivered = 0;
    OrderedPipeline<int, int> pipeline(
        3, 4, [](int& j) { return j; }, [&](int&) { ++delivered; });
    pipeline.Finish();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace bitloom::cli
