/*
 * Hands out indices from a shared atomic counter, so each index is claimed once; the calling
 * thread works alongside up to threads - 1 extra ones.
 */
#include "tools/orvane/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    // With threads 8 and count 3, three threads run in all, the caller included.
    const std::size_t total = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < total; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
}

int CoreCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }
