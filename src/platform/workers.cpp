// The workers of a pass: host threads started once and kept for the run,
// one lock for the state of the pass, and the waits on it.
#include "platform/workers.h"

#include <algorithm>
#include <atomic>

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#endif

namespace {

std::atomic<int> ChosenThreads{0};  // --threads, 0 for the usable cores
std::atomic<bool> Stopping{false};  // the pass in progress has been stopped
std::atomic<int> Begun{0};          // passes begun with workers

}  // namespace

int UsableCores() {
#if defined(__EMSCRIPTEN__)
  return 1;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
#endif
}

int PassThreads() {
  const int chosen = ChosenThreads.load(std::memory_order_relaxed);
  return std::clamp(chosen > 0 ? chosen : UsableCores(), 1, MaxPassThreads);
}

void SetPassThreads(int threads) { ChosenThreads.store(std::max(0, threads), std::memory_order_relaxed); }

bool PassStopping() { return Stopping.load(std::memory_order_acquire); }

int PassesBegun() { return Begun.load(std::memory_order_relaxed); }

#if defined(__EMSCRIPTEN__)

int BeginPass(int, int, PassMaker, void*) { return 1; }
bool TakePassItem(int) { return false; }
void ReleasePassItem(int) {}
void StopPass() {}
void EndPass() {}

#else

namespace {

std::atomic<bool> InPass{false};  // a pass has begun and not ended: StopPass has work

constexpr size_t WorkerStackBytes = 512 * 1024;  // a maker needs little: its buffers are the caller's

struct PassState {
  std::mutex Lock;
  std::condition_variable WorkerWake;  // workers: a pass began, a slot came free, the pass stopped
  std::condition_variable Progress;    // the program's thread: an item was made, a worker is idle
  // The workers, started as passes want them and kept.
  int Workers = 0;
  // The pass in progress.
  bool Active = false;
  int Items = 0;
  int Slots = 0;
  PassMaker Maker = nullptr;
  void* Context = nullptr;
  int Helpers = 0;                    // workers that take part: those numbered below it
  int NextItem = 0;                   // the next item to begin
  int Released = 0;                   // items the program is done with
  int MadeInSlot[MaxPassSlots] = {};  // the item each slot holds, -1 for none yet
  int WorkersBusy = 0;                // workers making an item now
};

// Made once and never destroyed: workers wait on it until the process ends.
PassState& Pass() {
  static PassState* state = new PassState;
  return *state;
}

bool ItemCanBegin(const PassState& p) {
  return p.Active && !PassStopping() && p.NextItem < p.Items && p.NextItem < p.Released + p.Slots;
}

// Makes the next item on this thread; the lock is held on entry and exit.
void MakeNext(PassState& p, std::unique_lock<std::mutex>& held, int thread) {
  const int item = p.NextItem++;
  const int slot = item % p.Slots;
  PassMaker maker = p.Maker;
  void* context = p.Context;
  held.unlock();
  maker(context, item, slot, thread);
  held.lock();
  p.MadeInSlot[slot] = item;
}

void* WorkerMain(void* argument) {
  const int number = int(reinterpret_cast<intptr_t>(argument));  // 1 and up
  PassState& p = Pass();
  std::unique_lock<std::mutex> held(p.Lock);
  for (;;) {
    p.WorkerWake.wait(held, [&] { return number <= p.Helpers && ItemCanBegin(p); });
    ++p.WorkersBusy;
    MakeNext(p, held, number);
    --p.WorkersBusy;
    p.Progress.notify_all();
  }
  return nullptr;
}

// Starts workers up to count; false when none more could be had. The
// workers take no signals: the program's thread handles them all.
bool StartWorkers(PassState& p, int count) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, WorkerStackBytes);
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  while (p.Workers < count) {
    pthread_t thread;
    const intptr_t number = p.Workers + 1;
    if (pthread_create(&thread, &attributes, WorkerMain, reinterpret_cast<void*>(number)) != 0) break;
    ++p.Workers;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  return p.Workers >= count;
}

}  // namespace

int BeginPass(int items, int slots, PassMaker maker, void* context) {
  const int threads = std::min(PassThreads(), items);
  if (threads < 2 || slots < 1 || slots > MaxPassSlots || maker == nullptr) return 1;
  PassState& p = Pass();
  std::unique_lock<std::mutex> held(p.Lock);
  if (p.Active) return 1;
  StartWorkers(p, threads - 1);
  const int helpers = std::min(p.Workers, threads - 1);
  if (helpers < 1) return 1;
  p.Active = true;
  InPass.store(true, std::memory_order_relaxed);
  Stopping.store(false, std::memory_order_release);
  p.Items = items;
  p.Slots = slots;
  p.Maker = maker;
  p.Context = context;
  p.Helpers = helpers;
  p.NextItem = 0;
  p.Released = 0;
  std::fill(p.MadeInSlot, p.MadeInSlot + MaxPassSlots, -1);
  p.WorkerWake.notify_all();
  Begun.fetch_add(1, std::memory_order_relaxed);
  return helpers + 1;
}

bool TakePassItem(int item) {
  PassState& p = Pass();
  std::unique_lock<std::mutex> held(p.Lock);
  if (!p.Active || item < p.Released || item >= p.Items) return false;
  for (;;) {
    if (PassStopping()) return false;
    if (p.MadeInSlot[item % p.Slots] == item) return true;
    if (ItemCanBegin(p))
      MakeNext(p, held, 0);
    else
      p.Progress.wait(held);
  }
}

void ReleasePassItem(int item) {
  PassState& p = Pass();
  std::lock_guard<std::mutex> held(p.Lock);
  if (!p.Active || item + 1 <= p.Released) return;
  p.Released = item + 1;
  p.WorkerWake.notify_all();
}

void StopPass() {
  if (!InPass.load(std::memory_order_relaxed)) return;
  PassState& p = Pass();
  std::unique_lock<std::mutex> held(p.Lock);
  if (!p.Active) return;
  Stopping.store(true, std::memory_order_release);
  p.WorkerWake.notify_all();
  p.Progress.wait(held, [&] { return p.WorkersBusy == 0; });
}

void EndPass() {
  if (!InPass.load(std::memory_order_relaxed)) return;
  StopPass();
  PassState& p = Pass();
  std::lock_guard<std::mutex> held(p.Lock);
  p.Active = false;
  p.Helpers = 0;
  InPass.store(false, std::memory_order_relaxed);
}

#endif
