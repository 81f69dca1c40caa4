// Hardcopy on the 8-pin printer: the byte stream for a drawn screen, passes,
// port numbers, and a printer that is off-line or fails part-way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pictures_fixture.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "screen/printer.h"

namespace {

// The stream a screen of colour numbers must give, built from the pixels.
std::vector<uint8_t> ExpectedStream(const std::vector<uint8_t>& pixels, int width, int height, int passes) {
  std::vector<uint8_t> s = {0x1B, 0x33, 0x18, 0x0A};
  for (int top = 0; top < height; top += 8) {
    std::vector<uint8_t> line = {0x1B, 0x2A, 0x06, uint8_t(width & 0xFF), uint8_t(width >> 8)};
    for (int x = 0; x < width; ++x) {
      uint8_t pins = 0;
      for (int pin = 0; pin < 8 && top + pin < height; ++pin)
        if (pixels[size_t(top + pin) * size_t(width) + size_t(x)] != 0) pins = uint8_t(pins | (0x80 >> pin));
      line.push_back(pins);
    }
    line.push_back(0x0D);
    for (int p = 0; p < passes; ++p) s.insert(s.end(), line.begin(), line.end());
    s.push_back(0x0A);
  }
  s.push_back(0x1B);
  s.push_back(0x32);
  return s;
}

class PrinterTest : public PicturesTest {
 protected:
  void SetUp() override {
    Start(EGA);
    ResetPrinterPorts();
    for (uint16_t port = 0; port < PrinterPortCount; ++port) {
      PortFiles[port] = Dir + "/lpt" + std::to_string(port + 1) + ".out";
      SetPrinterPortPath(port, PortFiles[port].c_str());
    }
  }
  void TearDown() override {
    ResetPrinterPorts();
    PicturesTest::TearDown();
  }
  int Count(const std::vector<std::string>& messages, const std::string& text) {
    int n = 0;
    for (const std::string& m : messages) n += m == text;
    return n;
  }
  std::string PortFiles[PrinterPortCount];
};

TEST_F(PrinterTest, ScreenOf350RowsGivesItsBandsAndPasses) {
  ASSERT_EQ(Screen.MaxX, 639);
  ASSERT_EQ(Screen.MaxY, 349);
  DrawPicture();
  PutPixel(300, 349, 5);  // the last band's sixth row: pin bit 04h
  struct {
    uint8_t Printer, Passes;
    int File;
  } const cases[] = {{1, 1, 0}, {1, 3, 0}, {2, 1, 1}, {4, 2, 3}, {0, 1, 0}, {7, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("printer " + std::to_string(c.Printer) + ", passes " + std::to_string(c.Passes));
    for (const std::string& file : PortFiles) std::remove(file.c_str());
    for (uint16_t port = 0; port < PrinterPortCount; ++port)
      SetPrinterPortPath(port, PortFiles[port].c_str());
    Hardcopy(c.Printer, c.Passes);
    std::vector<uint8_t> got = Bytes(PortFiles[c.File]);
    std::vector<uint8_t> want = ExpectedStream(Framebuffer(), 640, 350, c.Passes);
    ASSERT_EQ(got.size(), 4u + 44u * (646u * c.Passes + 1u) + 2u);
    EXPECT_TRUE(got == want);
    // Column 300 of the last band, first pass: only the sixth pin.
    size_t lastBand = 4 + 43 * (646 * size_t(c.Passes) + 1);
    EXPECT_EQ(got[lastBand + 5 + 300], 0x04);
    for (int other = 0; other < PrinterPortCount; ++other) {
      if (other == c.File) continue;
      EXPECT_FALSE(testkit::FileExists(PortFiles[other])) << "port " << other;
    }
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(PrinterTest, AppendsToWhatThePortAlreadyHolds) {
  testkit::WriteFile(PortFiles[0], "before");
  ClearDevice();
  Hardcopy(1, 1);
  std::vector<uint8_t> got = Bytes(PortFiles[0]);
  ASSERT_GT(got.size(), 6u);
  EXPECT_EQ(std::string(got.begin(), got.begin() + 6), "before");
  std::vector<uint8_t> want = ExpectedStream(Framebuffer(), 640, 350, 1);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin() + 6));
}

TEST_F(PrinterTest, OffLineAtTheStartAsksBeforeAnyByte) {
  DrawPicture();
  // Any key but Q, Esc and Ctrl-C asks again; each of these three gives up.
  for (const char* keys : {"Q", "q", "\x1b", "\x03", "xyQ"}) {
    SCOPED_TRACE(keys);
    ResetKeyboard();
    SetScriptKeys(keys);
    SetPrinterFailAfter(0);
    Hardcopy(1, 1);
    SetPrinterFailAfter(-1);
    std::vector<std::string> messages = Messages();
    EXPECT_EQ(Count(messages, "Please, check the printer!"), int(std::string(keys).size()));
    EXPECT_EQ(testkit::ReadFile(PortFiles[0]), "");
    TranscriptClose();
    std::remove(TranscriptPath.c_str());
    TranscriptOpen(TranscriptPath);
  }
}

TEST_F(PrinterTest, FailingPartWayStopsWhenTheUserGivesUp) {
  DrawPicture();
  std::vector<uint8_t> want = ExpectedStream(Framebuffer(), 640, 350, 1);
  // A failure inside the bands is asked about twice: at the byte and at the
  // closing check; one at the closing ESC "2" only once.
  struct {
    int64_t After;
    int Questions;
  } const cases[] = {{2, 2},
                     {700, 2},
                     {int64_t(want.size() - 1), 1},
                     // Off-line after the last band: the closing check alone asks.
                     {int64_t(want.size() - 2), 1}};
  for (const auto& c : cases) {
    int64_t after = c.After;
    SCOPED_TRACE("fails after " + std::to_string(after) + " bytes");
    std::remove(PortFiles[0].c_str());
    SetPrinterPortPath(0, PortFiles[0].c_str());
    ResetKeyboard();
    // Q gives up; the closing check asks once more and Q ends it again.
    SetScriptKeys("QQ");
    SetPrinterFailAfter(after);
    Hardcopy(1, 1);
    SetPrinterFailAfter(-1);
    std::vector<uint8_t> got = Bytes(PortFiles[0]);
    ASSERT_EQ(got.size(), size_t(after));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    EXPECT_EQ(Count(Messages(), "Please, check the printer!"), c.Questions);
    TranscriptClose();
    std::remove(TranscriptPath.c_str());
    TranscriptOpen(TranscriptPath);
  }
}

TEST_F(PrinterTest, AFailedHostWriteIsReportedAtTheEnd) {
  SetPrinterPortPath(0, "/dev/full");
  DrawPicture();
  ResetKeyboard();
  SetScriptKeys("Qk");
  Hardcopy(1, 1);
  std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Please, check the printer!");
  EXPECT_EQ(messages[1], "Some I/O error occurred - hardcopy may have gone awry!");
  EXPECT_EQ(PrinterIoResult(), 0);
}

TEST_F(PrinterTest, ColumnPinsLeavesTheRowsBelowAPartialBandClear) {
  ClearDevice();
  for (int y = 344; y <= 349; ++y) PutPixel(10, y, 1);
  Job.BandRows = 6;
  EXPECT_EQ(ColumnPins(10, 43), 0xFC);
  Job.BandRows = 8;
  PutPixel(11, 0, 2);
  PutPixel(11, 7, 3);
  EXPECT_EQ(ColumnPins(11, 0), 0x81);
  EXPECT_EQ(ColumnPins(12, 0), 0x00);
}

}  // namespace
