// Runs numbered pieces of work on several threads, taking the numbers in increasing order.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(i) once for every i below count, on at most `threads` threads (at least one); returns
// when all calls have returned. work must not throw.
void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

// One thread for each core the system reports, at least one.
int CoreCount();
