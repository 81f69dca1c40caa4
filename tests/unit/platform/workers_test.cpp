// The workers of a pass: every item made once, into its slot, taken in
// order, a slot never made again before the program is done with it, and a
// stop that waits for the makers.
#include "platform/workers.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Counting {
  int Slots = 0;
  std::vector<std::atomic<int>> Made;  // times each item was made
  std::atomic<int> SlotHolds[MaxPassSlots];
  std::atomic<int> Overwrites{0};  // a slot made again while its item was still held
  std::atomic<int> Inside{0};      // makers at work now
  std::atomic<int> Holding{0};     // workers in an item that lasts until the stop
  bool HoldUntilStop = false;      // workers' items after the first last until the pass stops
  explicit Counting(int items) : Made(size_t(items)) {
    for (std::atomic<int>& hold : SlotHolds) hold = -1;
  }
};

void CountingMaker(void* context, int item, int slot, int thread) {
  Counting& c = *static_cast<Counting*>(context);
  c.Inside.fetch_add(1);
  if (c.SlotHolds[slot].load() != -1) c.Overwrites.fetch_add(1);
  c.Made[size_t(item)].fetch_add(1);
  if (c.HoldUntilStop && thread > 0 && item > 0) {
    c.Holding.fetch_add(1);
    while (!PassStopping()) std::this_thread::yield();
    c.Holding.fetch_sub(1);
  }
  c.SlotHolds[slot].store(item);
  c.Inside.fetch_sub(1);
}

class WorkersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EndPass();
    SetPassThreads(0);
  }
};

TEST_F(WorkersTest, ItemsAreMadeOnceAndTakenInOrder) {
  struct Case {
    int Threads, Slots, Items;
  };
  const Case cases[] = {{2, 1, 7}, {2, 2, 100}, {3, 4, 2}, {4, 8, 200}, {8, 16, 500}, {8, 3, 64}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.Threads) + " threads, " + std::to_string(k.Slots) + " slots, " +
                 std::to_string(k.Items) + " items");
    SetPassThreads(k.Threads);
    Counting c(k.Items);
    const int begun = PassesBegun();
    ASSERT_EQ(BeginPass(k.Items, k.Slots, CountingMaker, &c), std::min(k.Threads, k.Items))
        << "no more threads than items";
    EXPECT_EQ(PassesBegun(), begun + 1);
    for (int item = 0; item < k.Items; ++item) {
      ASSERT_TRUE(TakePassItem(item));
      EXPECT_EQ(c.SlotHolds[item % k.Slots].load(), item);
      EXPECT_EQ(c.Made[size_t(item)].load(), 1);
      c.SlotHolds[item % k.Slots].store(-1);  // given back, as the drawing does
      ReleasePassItem(item);
    }
    EndPass();
    EXPECT_EQ(c.Overwrites.load(), 0);
    for (int item = 0; item < k.Items; ++item) EXPECT_EQ(c.Made[size_t(item)].load(), 1) << item;
  }
}

// A stop returns once no worker makes an item; nothing more is handed out,
// and the next pass runs as usual.
TEST_F(WorkersTest, AStopWaitsForTheMakersAndEndsTheHandingOut) {
  SetPassThreads(4);
  Counting c(50);
  c.HoldUntilStop = true;
  ASSERT_EQ(BeginPass(50, 6, CountingMaker, &c), 4);
  ASSERT_TRUE(TakePassItem(0));
  // Wait for the state meant: a worker inside an item that lasts until the stop.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (c.Holding.load() == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_GT(c.Holding.load(), 0) << "no worker took an item";
  EXPECT_FALSE(PassStopping());
  StopPass();
  EXPECT_TRUE(PassStopping());
  EXPECT_EQ(c.Inside.load(), 0) << "a maker still at work";
  EXPECT_FALSE(TakePassItem(1));
  int made = 0;
  for (const std::atomic<int>& m : c.Made) made += m.load();
  EndPass();
  for (const std::atomic<int>& m : c.Made) made -= m.load();
  EXPECT_EQ(made, 0) << "an item begun after the stop";

  Counting again(20);
  ASSERT_EQ(BeginPass(20, 4, CountingMaker, &again), 4);
  for (int item = 0; item < 20; ++item) {
    ASSERT_TRUE(TakePassItem(item));
    again.SlotHolds[item % 4].store(-1);
    ReleasePassItem(item);
  }
  EndPass();
  EXPECT_EQ(again.Overwrites.load(), 0);
}

TEST_F(WorkersTest, OneThreadBeginsNoPass) {
  SetPassThreads(1);
  Counting c(10);
  const int begun = PassesBegun();
  EXPECT_EQ(BeginPass(10, 4, CountingMaker, &c), 1);
  EXPECT_EQ(PassesBegun(), begun);
  EXPECT_FALSE(TakePassItem(0));
  SetPassThreads(4);
  EXPECT_EQ(BeginPass(1, 4, CountingMaker, &c), 1) << "a single item";
  EXPECT_EQ(BeginPass(10, MaxPassSlots + 1, CountingMaker, &c), 1) << "more slots than there are";
  for (const std::atomic<int>& m : c.Made) EXPECT_EQ(m.load(), 0);
}

// The cores a process may run on are its affinity's, as under taskset.
TEST_F(WorkersTest, TheCoresAreTheAffinitys) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCores(), 1);
  EXPECT_EQ(PassThreads(), 1);
  SetPassThreads(3);
  EXPECT_EQ(PassThreads(), 3) << "--threads chooses, whatever the cores";
  SetPassThreads(0);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&before));
}

}  // namespace
