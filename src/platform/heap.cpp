// The heap: host memory handed out within a budget, every block recorded, so
// that a request beyond the budget reaches the shortage hook exactly as on a
// DOS machine whose memory is used up, and a bad FreeMem is caught.
#include "platform/heap.h"

#include <cstdio>
#include <cstdlib>

#include "platform/workers.h"

namespace {

constexpr int MaxBlocks = 4096;      // the system holds a few dozen blocks at most
constexpr int MaxFutileRetries = 3;  // hook answers of Retry that freed nothing

struct HeapBlock {
  void* Address;  // block handed out, nullptr for a free slot
  uint32_t Size;  // bytes asked for
};

struct HeapState {
  uint32_t Budget = 600u * 1024u;    // bytes the heap may hand out
  uint32_t Used = 0;                 // bytes in blocks handed out
  uint32_t BlocksInUse = 0;          // slots of Blocks in use
  HeapBlock Blocks[MaxBlocks] = {};  // the blocks handed out
  ShortageHook Hook = nullptr;       // asked when a request does not fit
  uint32_t FailCountdown = 0;        // fault plan: requests until the one that fails, 0 off
  uint32_t Faults = 0;               // bad FreeMem calls seen
};

HeapState Heap;

bool Fits(uint32_t size) {
  return Heap.BlocksInUse < uint32_t(MaxBlocks) && size <= Heap.Budget - Heap.Used &&
         Heap.Used <= Heap.Budget;
}

void* Take(uint32_t size) {
  void* block = std::calloc(1, size);
  if (!block) return nullptr;
  for (HeapBlock& slot : Heap.Blocks) {
    if (slot.Address == nullptr) {
      slot = HeapBlock{block, size};
      Heap.Used += size;
      ++Heap.BlocksInUse;
      return block;
    }
  }
  std::free(block);
  return nullptr;
}

// A bad FreeMem is a bug in the caller: a debug build stops at once; a
// release build reports it and keeps the block, which is the safe choice.
void HeapFault(const char* what, uint32_t size) {
  std::fprintf(stderr, "globrix: heap fault: %s (size %u)\n", what, unsigned(size));
  ++Heap.Faults;
#ifndef NDEBUG
  std::abort();
#endif
}

}  // namespace

void SetShortageHook(ShortageHook hook) { Heap.Hook = hook; }

void* GetMem(uint32_t size) {
  // Zero or more than a block can hold is a caller's mistake, not a shortage.
  if (size == 0 || size > MaxBlockBytes) return nullptr;
  bool injected = false;
  if (Heap.FailCountdown > 0 && --Heap.FailCountdown == 0) injected = true;
  int futile = 0;
  for (;;) {
    if (!injected && Fits(size)) {
      if (void* block = Take(size)) return block;
    }
    injected = false;
    if (!Heap.Hook) return nullptr;
    // The hook may give memory back that a pass's workers read.
    StopPass();
    uint32_t usedBefore = Heap.Used;
    if (Heap.Hook(size) == ShortageAnswer::Fail) return nullptr;
    // A hook that keeps answering Retry without giving anything back would
    // loop for ever; a few such answers count as a failure.
    if (Heap.Used >= usedBefore && !Fits(size) && ++futile > MaxFutileRetries) return nullptr;
  }
}

void FreeMem(void* block, uint32_t size) {
  if (block == nullptr) return;
  for (HeapBlock& slot : Heap.Blocks) {
    if (slot.Address != block) continue;
    if (slot.Size != size) {
      HeapFault("FreeMem with a size other than the block's", size);
      return;
    }
    std::free(block);
    slot = HeapBlock{nullptr, 0};
    Heap.Used -= size;
    --Heap.BlocksInUse;
    return;
  }
  HeapFault("FreeMem of a block the heap did not hand out", size);
}

uint32_t MemAvail() { return Heap.Used >= Heap.Budget ? 0 : Heap.Budget - Heap.Used; }

void SetHeapBudget(uint32_t bytes) { Heap.Budget = bytes; }

uint32_t HeapBlocksInUse() { return Heap.BlocksInUse; }

bool HeapCheck() {
  uint32_t blocks = 0;
  uint64_t bytes = 0;
  for (const HeapBlock& slot : Heap.Blocks) {
    if (slot.Address == nullptr) continue;
    if (slot.Size == 0 || slot.Size > MaxBlockBytes) return false;
    ++blocks;
    bytes += slot.Size;
  }
  return Heap.Faults == 0 && blocks == Heap.BlocksInUse && bytes == Heap.Used;
}

void SetAllocFailure(uint32_t n) { Heap.FailCountdown = n; }
