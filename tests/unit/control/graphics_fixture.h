// A graphics screen for tests whose code talks on the message line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "control/settings.h"
#include "platform/backend.h"
#include "platform/graph_internal.h"
#include "screen/graph.h"
#include "screen/graphics_setup.h"

class GraphicsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SelectAdapter(VGA);
    InitScreenState();
    StartGraphics();
  }
  static void TearDownTestSuite() { StopGraphics(); }
  void SetUp() override {
    ResetKeyboard();
    Settings.Interactive = false;
  }
  static void SetBuffer(const std::string& line) {
    Settings.CommandBuffer = line;
    Settings.ReadPos = 1;
  }
};
