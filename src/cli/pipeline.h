// Runs jobs on a fixed number of worker threads and hands their results back one at a time
// in the order the jobs were submitted, on the submitting thread. Workers only ever work:
// a worker puts its result in a slot and takes the next job, so a slow delivery (a terminal
// that reads slowly, a full pipe) never holds a worker. At most `window` jobs are between
// submission and delivery, so the memory a run takes does not grow with the number of jobs.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace bitloom::cli {

template <typename Job, typename Result>
class OrderedPipeline {
public:
    // work runs on the workers and must not throw; deliver runs on the thread that calls
    // Submit and Finish.
    OrderedPipeline(unsigned workerCount, std::size_t window, std::function<Result(Job&)> work,
                    std::function<void(Result&)> deliver)
        : work_(std::move(work)), deliver_(std::move(deliver)), slots_(window ? window : 1) {
        for (unsigned i = 0; i < (workerCount ? workerCount : 1); ++i)
            workers_.emplace_back([this] { WorkerLoop(); });
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;
    ~OrderedPipeline() { Finish(); }

    // Queues a job, delivering the results that are ready meanwhile. While the window is
    // full, waits for the oldest results: for half the window at once, so that this thread
    // wakes once for many results rather than once for each.
    void Submit(Job job) {
        std::unique_lock lock(mutex_);
        if (submitted_ - delivered_ == slots_.size()) WaitForOldest(lock, slots_.size() / 2);
        queue_.emplace_back(submitted_++, std::move(job));
        jobReady_.notify_one();
        DeliverReady(lock);
    }

    // Delivers every submitted result and stops the workers.
    void Finish() {
        {
            std::unique_lock lock(mutex_);
            if (finished_) return;
            while (delivered_ < submitted_) WaitForOldest(lock, slots_.size() / 2);
            finished_ = true;
            jobReady_.notify_all();
        }
        for (auto& worker : workers_) worker.join();
    }

private:
    void WorkerLoop() {
        while (true) {
            std::pair<std::size_t, Job> item;
            {
                std::unique_lock lock(mutex_);
                jobReady_.wait(lock, [&] { return finished_ || !queue_.empty(); });
                if (queue_.empty()) return;
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            Result result = work_(item.second);
            std::lock_guard lock(mutex_);
            slots_[item.first % slots_.size()] = std::move(result);
            if (waiting_ && (item.first == delivered_ || item.first == wanted_))
                resultReady_.notify_one();
        }
    }

    bool Ready(std::size_t index) const { return slots_[index % slots_.size()].has_value(); }

    // Waits until the oldest result and the one count - 1 after it (or the last submitted,
    // if that is sooner) are in, then delivers what is ready.
    void WaitForOldest(std::unique_lock<std::mutex>& lock, std::size_t count) {
        wanted_ =
            delivered_ + std::min(std::max<std::size_t>(count, 1), submitted_ - delivered_) - 1;
        waiting_ = true;
        resultReady_.wait(lock, [&] { return Ready(delivered_) && Ready(wanted_); });
        waiting_ = false;
        DeliverReady(lock);
    }

    // Delivers the results that are ready, oldest first, up to the first one that is not;
    // with the lock released during each delivery.
    void DeliverReady(std::unique_lock<std::mutex>& lock) {
        while (delivered_ < submitted_ && Ready(delivered_)) {
            auto& slot = slots_[delivered_ % slots_.size()];
            Result ready = std::move(*slot);
            slot.reset();
            lock.unlock();
            deliver_(ready);
            lock.lock();
            ++delivered_;
        }
    }

    std::function<Result(Job&)> work_;
    std::function<void(Result&)> deliver_;
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable resultReady_;  // the oldest result is in its slot
    std::deque<std::pair<std::size_t, Job>> queue_;
    // Results waiting for delivery; job i uses slot i % window, which is free because
    // at most window jobs are in flight.
    std::vector<std::optional<Result>> slots_;
    std::size_t submitted_ = 0;
    std::size_t delivered_ = 0;
    // The submitting thread waits for the results from delivered_ to wanted_.
    bool waiting_ = false;
    std::size_t wanted_ = 0;
    bool finished_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace bitloom::cli
