// Counts heap allocations made by the calling thread between start and stop. The program that
// links allocation_counter.cpp replaces malloc, calloc, realloc and the global operator new, so
// it must be a test program of its own.
#pragma once

#include <cstdint>

namespace player::testing {

void startCountingAllocations();
// Allocations seen on this thread since the matching start.
uint64_t stopCountingAllocations();

}  // namespace player::testing
