// Runs jobs on a fixed number of worker threads and hands their results back one at a time
// in the order the jobs were submitted. At most `window` jobs are between submission and
// delivery, so the memory a run takes does not grow with the number of jobs, and a slow job
// holds back the submitter rather than piling up finished results behind it.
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
    // work runs on the workers and must not throw; deliver runs on whichever worker
    // finished the next result in order, never on two threads at once.
    OrderedPipeline(unsigned workerCount, std::size_t window, std::function<Result(Job&)> work,
                    std::function<void(Result&)> deliver)
        : work_(std::move(work)), deliver_(std::move(deliver)), slots_(window ? window : 1) {
        for (unsigned i = 0; i < (workerCount ? workerCount : 1); ++i)
            workers_.emplace_back([this] { WorkerLoop(); });
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;
    ~OrderedPipeline() { Finish(); }

    // Queues a job; waits while the window is full.
    void Submit(Job job) {
        std::unique_lock lock(mutex_);
        spaceFree_.wait(lock, [&] { return submitted_ - delivered_ < slots_.size(); });
        queue_.emplace_back(submitted_++, std::move(job));
        jobReady_.notify_one();
    }

    // Waits until every submitted job has been delivered and stops the workers.
    void Finish() {
        {
            std::unique_lock lock(mutex_);
            if (finished_) return;
            allDelivered_.wait(lock, [&] { return delivered_ == submitted_; });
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
            Complete(item.first, work_(item.second));
        }
    }

    void Complete(std::size_t index, Result result) {
        std::unique_lock lock(mutex_);
        slots_[index % slots_.size()] = std::move(result);
        // One thread delivers at a time; the others leave their results in the slots and
        // the delivering thread picks them up in order.
        if (delivering_) return;
        delivering_ = true;
        while (true) {
            auto& slot = slots_[delivered_ % slots_.size()];
            if (!slot) break;
            Result ready = std::move(*slot);
            slot.reset();
            lock.unlock();
            deliver_(ready);
            lock.lock();
            ++delivered_;
            spaceFree_.notify_one();
        }
        delivering_ = false;
        if (delivered_ == submitted_) allDelivered_.notify_all();
    }

    std::function<Result(Job&)> work_;
    std::function<void(Result&)> deliver_;
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable spaceFree_;
    std::condition_variable allDelivered_;
    std::deque<std::pair<std::size_t, Job>> queue_;
    // Results waiting for delivery; job i uses slot i % window, which is free because
    // at most window jobs are in flight.
    std::vector<std::optional<Result>> slots_;
    std::size_t submitted_ = 0;
    std::size_t delivered_ = 0;
    bool delivering_ = false;
    bool finished_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace bitloom::cli
