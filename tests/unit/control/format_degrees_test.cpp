// FormatDegrees: degrees, minutes and seconds, signs, and the carry of
// seconds and minutes that rounding single-precision minutes can produce.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control/status_help.h"

namespace {

struct DegreesCase {
  float Angle;
  const char* Text;
};

const DegreesCase DegreesCases[] = {
    {20.0f, "20:00:00"},
    {10.51f, "10:30:36"},
    {-10.5f, "-10:30:00"},
    {-0.5f, "-0:30:00"},
    {0.0f, "0:00:00"},
    {-0.0f, "0:00:00"},
    {-200.0f, "-200:00:00"},
    {200.0f, "200:00:00"},
    {0.5f, "0:30:00"},
    {1.0f / 60.0f, "0:01:00"},
    {1.0f / 3600.0f, "0:00:01"},
    {9.0f / 3600.0f, "0:00:09"},
    {-80.0f, "-80:00:00"},
    {45.2575f, "45:15:27"},
    // 52.3 is slightly below 52.3 as a single; its seconds round up to 60
    // and carry into the minutes.
    {52.3f, "52:18:00"},
    // The carry reaches the degrees, keeping the sign.
    {10.99999f, "11:00:00"},
    {-10.99999f, "-11:00:00"},
    {-0.999999f, "-1:00:00"},
    // A tiny negative value keeps its "-" before the zero degrees.
    {-0.0001f, "-0:00:00"},
    {-0.01f, "-0:00:36"},
};

TEST(FormatDegrees, Table) {
  for (const auto& c : DegreesCases) EXPECT_EQ(FormatDegrees(c.Angle).Str(), c.Text) << "angle " << c.Angle;
}

// Whatever the angle, seconds and minutes stay below 60 and are two digits.
TEST(FormatDegrees, NeverShowsSixtySeconds) {
  for (int i = -36000; i <= 36000; i += 7) {
    float angle = float(i) / 100.0f + 0.003f;
    std::string text = FormatDegrees(angle).Str();
    size_t first = text.find(':');
    size_t second = text.rfind(':');
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_EQ(second - first, 3u) << text;
    ASSERT_EQ(text.size() - second, 3u) << text;
    int minutes = std::stoi(text.substr(first + 1, 2));
    int seconds = std::stoi(text.substr(second + 1, 2));
    EXPECT_LT(minutes, 60) << text;
    EXPECT_LT(seconds, 60) << text;
    double shown = std::stoi(text.substr(text[0] == '-' ? 1 : 0, first)) + minutes / 60.0 + seconds / 3600.0;
    EXPECT_NEAR(shown, std::fabs(double(angle)), 0.6 / 3600.0) << text;
  }
}

TEST(FormatDegrees, OutOfRangeValuesGiveTextNotFaults) {
  EXPECT_EQ(FormatDegrees(1e30f).Str(), "32767:00:00");
  EXPECT_EQ(FormatDegrees(-1e30f).Str(), "-32768:00:00");
  EXPECT_EQ(FormatDegrees(std::numeric_limits<float>::quiet_NaN()).Str(), "0:00:00");
  EXPECT_EQ(FormatDegrees(std::numeric_limits<float>::infinity()).Str(), "32767:00:00");
}

}  // namespace
