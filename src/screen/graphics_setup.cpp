// The graphics screen: opening and measuring it, the small images that the
// console, the cursor and the busy indicator put on it, and the picture
// strips that keep it in memory while a text screen is shown.
#include "screen/graphics_setup.h"

#include <cstdint>

#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "platform/text_screen.h"
#include "screen/console.h"
#include "screen/screen_state.h"

ScreenState Screen;

namespace {

// InitGraph succeeded and CloseGraph has not been called yet.
bool GraphicsOpen = false;

void* ObtainBlock(uint16_t size) { return size == 0 ? nullptr : GetMem(size); }

void GiveBack(void*& block, uint16_t size) {
  if (block != nullptr) FreeMem(block, size);
  block = nullptr;
}

void FullScreenViewPort() { SetViewPort(0, 0, Screen.MaxX, Screen.MaxY, true); }

// Measures of the mode in force: size, pixel aspect, colours, text style.
void MeasureScreen() {
  SetTextStyle(0, 0, 1);
  ClearDevice();
  Screen.MaxX = GetMaxX();
  Screen.MaxY = GetMaxY();
  uint16_t xAsp = 0;
  uint16_t yAsp = 0;
  GetAspectRatio(xAsp, yAsp);
  Screen.Aspect = xAsp == 0 ? 1.0f : float(double(yAsp) / double(xAsp));
  Screen.MaxColour = GetMaxColor();
  Screen.DrawColour = Screen.MaxColour;
  SetColor(Screen.DrawColour);
}

void FreeImages() {
  GiveBack(Screen.RowLineImage, Screen.RowLineSize);
  GiveBack(Screen.ColumnLineImage, Screen.ColumnLineSize);
  GiveBack(Screen.CursorCellImage, Screen.CellImageSize);
  GiveBack(Screen.BlankCellImage, Screen.CellImageSize);
  GiveBack(Screen.IndicatorImage, Screen.CellImageSize);
  Screen.IndicatorShown = false;
}

void FreeStrips() {
  for (int i = 0; i < Screen.StripCount; ++i) {
    GiveBack(Screen.Strips[i].Buffer, Screen.Strips[i].Size);
  }
  Screen.StripCount = 0;
}

void FreeMessageSave() {
  GiveBack(Screen.MessageSave, Screen.MessageSaveSize);
  Screen.MessageSaveSize = 0;
}

// The widest strip, MaxX div n for the smallest n, whose image block fits in
// one heap block; -1 when not even one column fits.
int StripWidth() {
  for (int n = 1; n <= Screen.MaxX + 1; ++n) {
    uint16_t size = ImageSize(0, 0, Screen.MaxX / n, Screen.MaxY);
    if (size >= 1 && size <= MaxImageBytes) return Screen.MaxX / n;
  }
  return -1;
}

// Strips from left to right; the first refused buffer ends them, with the
// shortage message, and is counted without a buffer.
void MakePictureStrips() {
  Screen.StripCount = 0;
  int width = StripWidth();
  int needed = width < 0 ? MaxStrips + 1 : (Screen.MaxX + 1 + width) / (width + 1);
  if (needed > MaxStrips) {
    // A screen this large is not kept at all.
    ReportPictureMemoryShortage();
    return;
  }
  int last = -1;
  do {
    PictureStrip& strip = Screen.Strips[Screen.StripCount++];
    strip.Left = int16_t(last + 1);
    last = strip.Left + width;
    if (last > Screen.MaxX) last = Screen.MaxX;
    strip.Right = int16_t(last);
    strip.Size = ImageSize(strip.Left, 0, strip.Right, Screen.MaxY);
    strip.Buffer = ObtainBlock(strip.Size);
    if (strip.Buffer == nullptr) {
      ReportPictureMemoryShortage();
      return;
    }
  } while (last < Screen.MaxX);
}

// The screen structures for the mode in force; strips only when the images
// are complete, since the start ends without them anyway.
void BuildScreen() {
  MeasureScreen();
  MakeScreenImages();
  Screen.MessageSave = nullptr;
  Screen.MessageSaveSize = 0;
  if (ScreenImagesComplete()) MakePictureStrips();
}

}  // namespace

void InitScreenState() {
  Screen = ScreenState{};
  Screen.MaxX = 0;
  Screen.MaxY = 0;
  Screen.Aspect = 0.0f;
  Screen.StripCount = 0;
  Screen.GraphDriver = 0;
  Screen.GraphMode = 0;
}

void MakeScreenImages() {
  Line(0, 0, Screen.MaxX, 0);
  Screen.RowLineSize = ImageSize(0, 0, Screen.MaxX, 1);
  Screen.RowLineImage = ObtainBlock(Screen.RowLineSize);
  if (Screen.RowLineImage) GetImage(0, 0, Screen.MaxX, 1, Screen.RowLineImage);

  Line(0, 0, 0, Screen.MaxY);
  Screen.ColumnLineSize = ImageSize(0, 0, 0, Screen.MaxY);
  Screen.ColumnLineImage = ObtainBlock(Screen.ColumnLineSize);
  if (Screen.ColumnLineImage) GetImage(0, 0, 0, Screen.MaxY, Screen.ColumnLineImage);
  ClearDevice();

  Screen.CharWidth = TextWidth("M");
  Screen.CharHeight = TextHeight("Ap");
  int w = Screen.CharWidth;
  int h = Screen.CharHeight;
  Screen.CellImageSize = ImageSize(0, 0, w, h);
  Screen.BlankCellImage = ObtainBlock(Screen.CellImageSize);
  Screen.CursorCellImage = ObtainBlock(Screen.CellImageSize);
  Screen.IndicatorImage = ObtainBlock(Screen.CellImageSize);
  if (Screen.BlankCellImage) GetImage(0, 0, w, h, Screen.BlankCellImage);

  SetFillStyle(CloseDotFill, GetMaxColor());
  Bar(0, 0, w, h);
  if (Screen.CursorCellImage) GetImage(0, 0, w, h, Screen.CursorCellImage);
  ClearDevice();

  OutTextXY(0, 0, "\x02");
  if (Screen.IndicatorImage) GetImage(0, 0, w, h, Screen.IndicatorImage);
  ClearDevice();
}

bool ScreenImagesComplete() {
  return Screen.RowLineImage && Screen.ColumnLineImage && Screen.CursorCellImage && Screen.BlankCellImage &&
         Screen.IndicatorImage;
}

void StartGraphics() {
  Screen.GraphDriver = Detect;
  InitGraph(Screen.GraphDriver, Screen.GraphMode, "");
  int16_t result = GraphResult();
  if (result != grOk) {
    String255 message = "Graphics error:";
    message.Append(GraphErrorMsg(result));
    StdoutWriteLn(message.View());
    Halt(1);
  }
  GraphicsOpen = true;
  BuildScreen();
}

void ReportPictureMemoryShortage() {
  RestoreCrtMode();
  for (const char* line : {"Your system has not enough free memory for preserving Globrix pictures.",
                           "Hence, pictures will be erased on certain commands.",
                           "Try to remove some resident programmes you have loaded,",
                           "or switch to a lower resolution graphics mode before the next run."}) {
    TextWriteLn(line);
    EchoNotice(line);
  }
  ReadWholeKey();
  SetGraphMode(Screen.GraphMode);
}

void SetGraphicsMode(int16_t mode) {
  int16_t low = 0;
  int16_t high = 0;
  GetModeRange(Screen.GraphDriver, low, high);
  if (mode < low) mode = low;
  if (mode > high) mode = high;
  SetGraphMode(mode);
  Screen.GraphMode = mode;
}

void RebuildScreenForMode() {
  FreeMessageSave();
  FreeImages();
  FreeStrips();
  BuildScreen();
}

void StopGraphics() {
  if (GraphicsOpen) CloseGraph();
  GraphicsOpen = false;
  FreeMessageSave();
  FreeImages();
  FreeStrips();
  Screen.GraphDriver = -1;
  Screen.GraphMode = -1;
}

void EraseScreen() {
  FullScreenViewPort();
  ClearViewPort();
  // What a message still up had covered is gone with the picture.
  FreeMessageSave();
}

void PreserveScreen() {
  FullScreenViewPort();
  for (int i = 0; i < Screen.StripCount; ++i) {
    const PictureStrip& strip = Screen.Strips[i];
    if (strip.Buffer) GetImage(strip.Left, 0, strip.Right, Screen.MaxY, strip.Buffer);
  }
}

void RestoreScreen() {
  SetGraphMode(GetGraphMode());
  FullScreenViewPort();
  for (int i = 0; i < Screen.StripCount; ++i) {
    const PictureStrip& strip = Screen.Strips[i];
    if (strip.Buffer) PutImage(strip.Left, 0, strip.Buffer, NormalPut);
  }
}

void BusyIndicator(uint8_t mode) {
  if (Screen.IndicatorImage == nullptr) return;
  int x = Screen.MaxX - Screen.CharWidth;
  int y = Screen.MaxY - Screen.CharHeight;
  if (mode == IndicatorShow) {
    PutImage(x, y, Screen.IndicatorImage, NormalPut);
    Screen.IndicatorShown = true;
  } else if (mode == IndicatorToggle) {
    PutImage(x, y, Screen.IndicatorImage, XorPut);
    Screen.IndicatorShown = !Screen.IndicatorShown;
  } else if (Screen.IndicatorShown) {
    PutImage(x, y, Screen.IndicatorImage, XorPut);
    Screen.IndicatorShown = false;
  }
}
