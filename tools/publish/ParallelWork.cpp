/*
 * Shares out indices through an atomic counter: each thread, the caller included, takes the next
 * index until count is reached, and no more than count - 1 extra threads start.
 */
#include "ParallelWork.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void onEveryCore(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t i; (i = next++) < count;)
            work(i);
    };
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 8);
    std::vector<std::thread> threads;
    for (int i = 1; i < workers && std::size_t(i) < count; ++i)
        threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads)
        thread.join();
}
