// Work beside the program's own thread: a pass over items that the program
// takes one by one in order, while worker threads make the items ahead of
// it, in any order, each into a slot of the caller's (the item modulo the
// slots). While the item it wants is not ready, the program's thread makes
// another one itself. The workers are started once, by the first pass that
// wants them, and stay for the run; the browser build has none.
#pragma once

#if defined(__EMSCRIPTEN__)
constexpr int MaxPassThreads = 1;
#else
constexpr int MaxPassThreads = 8;  // beyond this the program's own share limits a pass
#endif
constexpr int MaxPassSlots = 2 * MaxPassThreads;

// Cores this process may run on (its CPU affinity), at least 1.
int UsableCores();
// Threads a pass uses, the program's own included: the usable cores up to
// MaxPassThreads, or what SetPassThreads chose (--threads; 0: the cores).
int PassThreads();
void SetPassThreads(int threads);

// Makes item into slot. thread is 0 on the program's thread and 1 and up on
// the workers: an index for buffers of the caller's, one per thread. A
// maker looks at PassStopping() between its steps and may leave its item
// unfinished once it is true.
using PassMaker = void (*)(void* context, int item, int slot, int thread);

// Begins a pass of items in slots (at most MaxPassSlots); returns the
// threads that take part. 1: no pass was begun (one core, no worker could
// be started), and the caller does the work alone.
int BeginPass(int items, int slots, PassMaker maker, void* context);
// Waits until item, the next in order, is made, making others meanwhile.
// False once the pass has been stopped: the caller goes on alone.
bool TakePassItem(int item);
// The caller is done with item's slot, which a later item may now use.
void ReleasePassItem(int item);
// True once the pass in progress has been stopped.
bool PassStopping();
// Stops the pass in progress, if any: no item is begun from now on, and it
// returns once no worker makes one. The heap calls it before its shortage
// hook may take memory back, and the ending before the exit chain runs.
void StopPass();
// Stops the pass and forgets it; the next BeginPass may follow.
void EndPass();

// Passes begun with workers since the start (for the tests).
int PassesBegun();
