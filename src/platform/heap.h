// The heap: blocks of at most 65521 bytes drawn from a budget (--heap KIB).
// When a request does not fit, the shortage hook is asked: Retry tries the
// same request again, Fail makes it yield no block.
#pragma once

#include <cstdint>

constexpr uint32_t MaxBlockBytes = 65521;

enum class ShortageAnswer : uint8_t { Retry, Fail };
using ShortageHook = ShortageAnswer (*)(uint32_t size);

void SetShortageHook(ShortageHook hook);
// A block of size bytes, or nullptr when the request was refused.
void* GetMem(uint32_t size);
void FreeMem(void* block, uint32_t size);
uint32_t MemAvail();  // bytes of the budget not in use

// --- For the machine and the tests -----------------------------------------
// Sets the budget (bytes) and forgets nothing: blocks in use stay in use.
void SetHeapBudget(uint32_t bytes);
uint32_t HeapBlocksInUse();  // blocks handed out and not yet given back
// Walks the block table and checks its sums; false when it is inconsistent
// or a bad FreeMem (unknown block, wrong size) has been seen.
bool HeapCheck();
// Fault plan: the n-th GetMem from now (1 = the next) does not fit on its
// first attempt, as if the budget were used up; 0 switches the plan off.
// GLOBRIX_FAIL_ALLOC=N in the environment sets it at start.
void SetAllocFailure(uint32_t n);
