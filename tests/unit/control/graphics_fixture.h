// A graphics screen for tests whose code talks on the message line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "control/settings.h"
#include "platform/keyboard_internal.h"
#include "testkit/screen.h"

class GraphicsTest : public testkit::VgaScreenTest<> {
 protected:
  void SetUp() override {
    ResetKeyboard();
    Settings.Interactive = false;
  }
  static void SetBuffer(const std::string& line) {
    Settings.CommandBuffer = line;
    Settings.ReadPos = 1;
  }
};
