// The text console over the map: the message line and the input line at the
// top left, drawn over what they cover and put back afterwards; the cursor
// lines, the dotted line and the title screen.
#include "screen/console.h"

#include <algorithm>
#include <cstdint>

#include "control/settings.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/transcript.h"
#include "screen/screen_state.h"

namespace {

ProblemSink Problems = nullptr;  // set while command files are checked

bool IsQuitKey(uint8_t key) { return key == 'Q' || key == KeyEsc || key == KeyCtrlC; }

// The eight cursor keys' scan codes: up, left, right, down, alone and with Ctrl.
bool IsCursorScanCode(uint8_t code) {
  switch (code) {
    case ScanUp:
    case ScanLeft:
    case ScanRight:
    case ScanDown:
    case ScanCtrlUp:
    case ScanCtrlLeft:
    case ScanCtrlRight:
    case ScanCtrlDown: return true;
    default: return false;
  }
}

void FullScreenViewPort() { SetViewPort(0, 0, Screen.MaxX, Screen.MaxY, true); }

// A rectangle's right or bottom edge kept on the screen: the library refuses
// viewports beyond it, so wide texts are clipped at the screen's edge.
int OnScreen(int value, int maximum) { return value > maximum ? maximum : value; }

void PutIfPresent(int x, int y, const void* image, int op) {
  if (image != nullptr) PutImage(x, y, image, op);
}

}  // namespace

uint8_t ReadWholeKey() {
  const uint8_t key = ReadKey();
  if (key == KeyExtended) ReadKey();
  return key;
}

void ShowMessage(std::string_view text) {
  ClearMessage();
  TranscriptMessage(text);
  int h = OnScreen(TextHeight(text), Screen.MaxY);
  int w = OnScreen(TextWidth(text), Screen.MaxX);
  FullScreenViewPort();
  Screen.MessageSaveSize = ImageSize(0, 0, w, h);
  Screen.MessageSave = Screen.MessageSaveSize == 0 ? nullptr : GetMem(Screen.MessageSaveSize);
  if (Screen.MessageSave != nullptr) GetImage(0, 0, w, h, Screen.MessageSave);
  SetViewPort(0, 0, w, h, true);
  ClearViewPort();
  OutTextXY(0, 0, text);
  FullScreenViewPort();
}

void ClearMessage() {
  if (Screen.MessageSave == nullptr) return;
  FullScreenViewPort();
  PutImage(0, 0, Screen.MessageSave, NormalPut);
  FreeMem(Screen.MessageSave, Screen.MessageSaveSize);
  Screen.MessageSave = nullptr;
}

void RefreshPrompt() {
  if (Settings.PromptShown) {
    ShowMessage("/ /a/c/d/e/g/h/l/m/n/p/q/s/w/x/z (? For help):");
  } else {
    ClearMessage();
  }
}

void ShowMessageAndWait(std::string_view text) {
  ShowMessage(text);
  ReadWholeKey();
}

void SetProblemSink(ProblemSink sink) { Problems = sink; }

bool ReportProblem(std::string_view text) {
  if (Problems == nullptr) return false;
  Problems(text);
  return true;
}

void ShowError(std::string_view text, std::string_view reason) {
  if (ReportProblem(text)) return;
  EchoErrorMessage(text, reason);
  Delay(200);
  ShowMessageAndWait(text);
}

void ShowFileError(std::string_view text) {
  String255 reason = FileFailureReason();
  ForgetFileFailure();
  ShowError(text, reason.View());
}

void ShowNotice(std::string_view text, std::string_view reason) {
  if (Problems == nullptr) EchoNotice(text, reason);
  ShowMessage(text);
}

void ShowFailureNotice(std::string_view text, std::string_view reason) {
  if (Problems == nullptr) EchoErrorMessage(text, reason);
  ShowMessage(text);
}

bool AskYesNo(std::string_view text) {
  ShowMessage(text);
  uint8_t key = 0;
  do {
    key = UpperKey(ReadKey());
  } while (key != KeyEsc && key != KeyCtrlC && key != 'Y' && key != 'N');
  ClearMessage();
  return key != 'N';
}

bool AnswerQuitKey() {
  uint8_t key = UpperKey(ReadWholeKey());
  // Any other key pauses the work until the next key, which then counts.
  if (!IsQuitKey(key)) key = UpperKey(ReadWholeKey());
  if (IsQuitKey(key)) return AskYesNo("Do you really want to quit?");
  return false;
}

bool ReadLine(String255& text, uint8_t maxLength) {
  FullScreenViewPort();
  int h = TextHeight("Ap");
  int w = TextWidth("M");
  int right = OnScreen(int(maxLength) * w, Screen.MaxX);
  int bottom = OnScreen(2 * h, Screen.MaxY);
  uint16_t fieldSize = ImageSize(0, h, right, bottom);
  void* field = fieldSize == 0 ? nullptr : GetMem(fieldSize);
  if (field != nullptr) GetImage(0, h, right, bottom, field);
  SetViewPort(0, h, right, bottom, true);
  ClearViewPort();

  text.Clear();
  int pos = 0;
  bool arrow = false;
  uint8_t key = 0;
  for (;;) {
    PutIfPresent(pos * w, 0, Screen.CursorCellImage, NormalPut);
    key = ReadKey();
    PutIfPresent(pos * w, 0, Screen.BlankCellImage, NormalPut);
    if (key >= 33 && key <= 126) {
      char typed[1] = {char(key)};
      OutTextXY(pos * w, 0, std::string_view(typed, 1));
      text.Append(char(key));
      ++pos;
    } else if (key == KeyBackspace && pos > 0) {
      PutIfPresent((pos - 1) * w, 0, Screen.BlankCellImage, NormalPut);
      text.Len = uint8_t(text.Len - 1);
      --pos;
    } else if (key == KeyExtended) {
      uint8_t code = ReadKey();
      arrow = text.Empty() && IsCursorScanCode(code);
    }
    if (text.Length() >= int(maxLength)) break;
    if (key == KeyEnter || key == KeyEsc || key == KeyCtrlC || arrow) break;
  }
  if (key == KeyEsc || key == KeyCtrlC) text.Clear();
  FullScreenViewPort();
  if (field != nullptr) {
    PutImage(0, h, field, NormalPut);
    FreeMem(field, fieldSize);
  }
  return !arrow;
}

void ToggleCursorRow(int y) { PutIfPresent(0, y, Screen.RowLineImage, XorPut); }

void ToggleCursorColumn(int x) { PutIfPresent(x, 0, Screen.ColumnLineImage, XorPut); }

void DrawDottedLine(int x1, int y1, int x2, int y2, bool& phase) {
  int sx = x1 <= x2 ? 1 : -1;
  int sy = y1 <= y2 ? 1 : -1;
  // 64 bits: the walk's error term stays exact for any int end points.
  int64_t dx = x2 >= x1 ? int64_t(x2) - x1 : int64_t(x1) - x2;
  int64_t dy = y2 >= y1 ? int64_t(y2) - y1 : int64_t(y1) - y2;
  int64_t err = dx == 0 ? -1 : 0;
  // A walk that never comes near the screen plots nothing: only the dot
  // phase moves on, by one for each of its dx + dy steps.
  if (std::max(x1, x2) < 0 || std::min(x1, x2) > Screen.MaxX || std::max(y1, y2) < 0 ||
      std::min(y1, y2) > Screen.MaxY) {
    if ((dx + dy) % 2 != 0) phase = !phase;
    return;
  }
  int x = x1;
  int y = y1;
  while (x != x2 || y != y2) {
    if (phase) PutPixel(x, y, Screen.DrawColour);
    phase = !phase;
    if (err < 0) {
      y += sy;
      err += dx;
    } else {
      x += sx;
      err -= dy;
    }
  }
}

void ShowTitle(std::string_view title, std::string_view credit) {
  SetTextStyle(0, 0, 7);
  OutTextXY((Screen.MaxX - int(TextWidth(title))) / 2, Screen.MaxY / 3, title);
  SetTextStyle(0, 0, 1);
  OutTextXY((Screen.MaxX - int(TextWidth(credit))) / 2, (2 * Screen.MaxY) / 3, credit);
}
