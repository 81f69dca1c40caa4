// Shared by the projection tests: every test runs with the floating-point
// traps for division by zero, invalid operations and overflow switched on,
// so that any input reaching such a condition fails the test at once.
#pragma once

#include <fenv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "projection/fast_trig.h"
#include "projection/projection_state.h"

class Trapped : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedTraps = fegetexcept();
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    InitProjectionState();
  }
  void TearDown() override {
    FreeTrigTable();
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(SavedTraps);
  }
  int SavedTraps = 0;
};

// TRIG3.BIN as the build makes it beside globrix.
inline std::string BuiltTrigTable() { return std::string(GLOBRIX_BUILD_DIR) + "/TRIG3.BIN"; }

// Compares only finite values, so that a NaN is reported instead of trapping.
inline void ExpectClose(double actual, double expected, double tolerance, const std::string& what) {
  ASSERT_TRUE(std::isfinite(actual)) << what << ": got " << actual;
  EXPECT_LE(std::fabs(actual - expected), tolerance)
      << what << ": got " << actual << ", expected " << expected;
}
