// {Idle} in a key script: the keys after it are typed only once the program
// waits for a key with none typed ahead, so long work is not interrupted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keyboard_internal.h"
#include "platform/options.h"

namespace {

TEST(KeyHolds, DecodeRecordsWhereIdleStands) {
  std::string keys, error;
  std::vector<size_t> holds;
  ASSERT_TRUE(DecodeKeyScript("D{Idle}S{Up}{Idle}{Idle}Qy", keys, error, &holds));
  EXPECT_EQ(keys, std::string("DS\0HQy", 6));
  EXPECT_EQ(holds, (std::vector<size_t>{1, 4, 4}));
}

TEST(KeyHolds, HeldKeysAreInvisibleUntilABlockingRead) {
  ResetKeyboard();
  SetScriptKeys("DSQ");
  SetScriptHolds({1, 2});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'D');
  // Work that polls sees nothing typed ahead.
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  // The next blocking read types the held key.
  EXPECT_EQ(ReadKey(), 'S');
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'Q');
  EXPECT_FALSE(KeyPressed());
  ResetKeyboard();
}

TEST(KeyHolds, OptionsOffsetHoldsAcrossSeveralScripts) {
  const char* argv[] = {"globrix", "--keys", "ab", "--keys", "c{Idle}d", "FILE"};
  MachineOptions options;
  std::string error;
  ASSERT_TRUE(ParseMachineOptions(6, const_cast<char**>(argv), options, error)) << error;
  EXPECT_EQ(options.Keys, "abcd");
  EXPECT_EQ(options.KeyHolds, (std::vector<size_t>{3}));
}

}  // namespace
