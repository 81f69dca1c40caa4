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
