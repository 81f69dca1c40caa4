// The heap's budget, the shortage hook's retry and fail, and the fault plan.
#include <gtest/gtest.h>

#include "platform/heap.h"

namespace {

struct HookLog {
  int Calls = 0;            // times the hook was asked
  void* Reserve = nullptr;  // block the hook gives up on its first call
  uint32_t ReserveSize = 0;
  ShortageAnswer Answer = ShortageAnswer::Fail;  // what it answers after that
};
HookLog Log;

ShortageAnswer FreeReserveThenAnswer(uint32_t) {
  ++Log.Calls;
  if (Log.Reserve) {
    FreeMem(Log.Reserve, Log.ReserveSize);
    Log.Reserve = nullptr;
    return ShortageAnswer::Retry;
  }
  return Log.Answer;
}

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(HeapBlocksInUse(), 0u);
    SetHeapBudget(100000);
    SetAllocFailure(0);
    Log = HookLog();
    SetShortageHook(FreeReserveThenAnswer);
  }
  void TearDown() override {
    SetShortageHook(nullptr);
    EXPECT_TRUE(HeapCheck());
    EXPECT_EQ(HeapBlocksInUse(), 0u);
    SetHeapBudget(600 * 1024);
  }
};

TEST_F(HeapTest, BlocksComeFromTheBudgetAndGoBack) {
  void* a = GetMem(60000);
  void* b = GetMem(40000);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(MemAvail(), 0u);
  EXPECT_EQ(HeapBlocksInUse(), 2u);
  EXPECT_TRUE(HeapCheck());
  FreeMem(a, 60000);
  EXPECT_EQ(MemAvail(), 60000u);
  FreeMem(b, 40000);
  EXPECT_EQ(MemAvail(), 100000u);
  EXPECT_EQ(Log.Calls, 0);
}

// Every block arrives zeroed and whole, small or large (the large ones are
// taken from the host in another way), also where a block of the same size
// was written all over and given back just before.
TEST_F(HeapTest, BlocksArriveZeroedWhateverTheirSizeAndWhatCameBefore) {
  SetHeapBudget(600 * 1024);
  for (uint32_t size : {1u, 100u, 4096u, 16383u, 16384u, 16385u, 36004u, 51844u, MaxBlockBytes}) {
    for (int round = 0; round < 2; ++round) {
      auto* block = static_cast<uint8_t*>(GetMem(size));
      ASSERT_NE(block, nullptr) << size;
      uint32_t nonZero = 0;
      for (uint32_t i = 0; i < size; ++i) nonZero += block[i] != 0;
      EXPECT_EQ(nonZero, 0u) << size << " bytes, round " << round;
      for (uint32_t i = 0; i < size; ++i) block[i] = uint8_t(0xA5 ^ i);
      EXPECT_EQ(MemAvail(), 600u * 1024u - size);
      FreeMem(block, size);
    }
  }
  EXPECT_EQ(MemAvail(), 600u * 1024u);
}

TEST_F(HeapTest, RefusesEmptyAndOversizedRequestsWithoutAskingTheHook) {
  EXPECT_EQ(GetMem(0), nullptr);
  EXPECT_EQ(GetMem(MaxBlockBytes + 1), nullptr);
  EXPECT_EQ(Log.Calls, 0);
  void* block = GetMem(MaxBlockBytes);
  EXPECT_NE(block, nullptr);
  FreeMem(block, MaxBlockBytes);
}

TEST_F(HeapTest, ShortageHookRetryMeetsTheRequestWithWhatItFreed) {
  Log.ReserveSize = 50000;
  Log.Reserve = GetMem(Log.ReserveSize);
  void* big = GetMem(60000);  // 50000 + 60000 > 100000
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Log.Calls, 1);
  EXPECT_EQ(Log.Reserve, nullptr);
  // Nothing left to give up: the next shortage is asked once more and fails.
  EXPECT_EQ(GetMem(50000), nullptr);
  EXPECT_EQ(Log.Calls, 2);
  FreeMem(big, 60000);
}

TEST_F(HeapTest, AHookThatKeepsAnsweringRetryIsNotAskedForEver) {
  Log.Answer = ShortageAnswer::Retry;
  void* a = GetMem(60000);
  EXPECT_EQ(GetMem(60000), nullptr);
  EXPECT_GT(Log.Calls, 0);
  EXPECT_LE(Log.Calls, 10);
  FreeMem(a, 60000);
}

TEST_F(HeapTest, WithoutAHookAShortageSimplyFails) {
  SetShortageHook(nullptr);
  void* a = GetMem(60000);
  EXPECT_EQ(GetMem(60000), nullptr);
  FreeMem(a, 60000);
}

TEST_F(HeapTest, FaultPlanFailsExactlyTheNthRequest) {
  SetAllocFailure(3);
  void* first = GetMem(10);
  void* second = GetMem(10);
  void* third = GetMem(10);
  void* fourth = GetMem(10);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  EXPECT_EQ(Log.Calls, 1);  // the failed request reached the hook like a real shortage
  FreeMem(first, 10);
  FreeMem(second, 10);
  FreeMem(fourth, 10);
}

#ifndef NDEBUG
using HeapDeathTest = HeapTest;
TEST_F(HeapDeathTest, FreeingAnUnknownBlockOrWithTheWrongSizeIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int local = 0;
  EXPECT_DEATH(FreeMem(&local, 4), "did not hand out");
  void* block = GetMem(32);
  EXPECT_DEATH(FreeMem(block, 16), "size other than");
  FreeMem(block, 32);
}
#endif

}  // namespace
