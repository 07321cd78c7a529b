// Runs jobs on a fixed number of worker threads and hands their results back one at a time
// in the order the jobs were submitted, on the submitting thread. Workers only ever work:
// a worker puts its result in a slot and takes the next job, so a slow delivery (a terminal
// that reads slowly, a full pipe) never holds a worker. At most `window` jobs are between
// submission and delivery, so the memory a run takes does not grow with the number of jobs.
#pragma once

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

    // Queues a job, delivering the results that are ready meanwhile; while the window is
    // full, waits for the oldest result and delivers it.
    void Submit(Job job) {
        std::unique_lock lock(mutex_);
        while (submitted_ - delivered_ == slots_.size()) DeliverNext(lock, true);
        queue_.emplace_back(submitted_++, std::move(job));
        jobReady_.notify_one();
        while (delivered_ < submitted_ && DeliverNext(lock, false)) {
        }
    }

    // Delivers every submitted result and stops the workers.
    void Finish() {
        {
            std::unique_lock lock(mutex_);
            if (finished_) return;
            while (delivered_ < submitted_) DeliverNext(lock, true);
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
            if (item.first == delivered_) resultReady_.notify_one();
        }
    }

    // Delivers the oldest result, with the lock released meanwhile; when it is not ready,
    // waits for it if asked to, else returns false.
    bool DeliverNext(std::unique_lock<std::mutex>& lock, bool wait) {
        auto& slot = slots_[delivered_ % slots_.size()];
        if (!slot) {
            if (!wait) return false;
            resultReady_.wait(lock, [&] { return slot.has_value(); });
        }
        Result ready = std::move(*slot);
        slot.reset();
        lock.unlock();
        deliver_(ready);
        lock.lock();
        ++delivered_;
        return true;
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
    bool finished_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace bitloom::cli
