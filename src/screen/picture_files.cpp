// Picture files: the N and S commands. The program only writes these files;
// of an existing file it reads the first header alone, to see that the new
// screens come from the same driver.
#include "screen/picture_files.h"

#include <cstdint>
#include <string_view>

#include "control/arguments.h"
#include "control/settings.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/pstring.h"
#include "platform/runtime.h"
#include "platform/words.h"
#include "screen/console.h"
#include "screen/screen_state.h"

namespace {

// The work area of a save whose strip does not fit the first strip's buffer:
// one row of up to 4096 pixels in 16 colours, with the two size words.
constexpr int RowAreaBytes = 4 + 4 * (4096 / 8);

struct SaveState {
  bool Failed;                    // a write of this save failed; later writes do nothing
  uint8_t RowArea[RowAreaBytes];  // one captured row
};

SaveState Save;

void WriteBytes(DosFile& file, const void* bytes, int32_t count) {
  if (Save.Failed) return;
  if (FileWrite(file, bytes, count) != IoOk) Save.Failed = true;
}

// The image block of columns left..right, the whole height, written row by
// row through the small work area; it is the same block GetImage gives.
void WriteRows(DosFile& file, int left, int right) {
  uint8_t sizes[4];
  PutLittleWord(sizes, uint16_t(right - left));
  PutLittleWord(sizes + 2, uint16_t(Screen.MaxY));
  WriteBytes(file, sizes, 4);
  for (int y = 0; y <= Screen.MaxY && !Save.Failed; ++y) {
    uint16_t size = ImageSize(left, y, right, y);
    if (size < 4 || size > RowAreaBytes) {
      Save.Failed = true;
      return;
    }
    GetImage(left, y, right, y, Save.RowArea);
    WriteBytes(file, Save.RowArea + 4, int32_t(size) - 4);
  }
}

// One strip record. The capture goes into the first strip's buffer when it
// exists and is large enough (with every buffer obtained it always is).
void WriteStrip(DosFile& file, const StripHeader& header, int right) {
  if (header.ImageBytes == 0) Save.Failed = true;  // no block can hold the strip
  uint8_t bytes[StripHeaderBytes];
  PackStripHeader(header, bytes);
  WriteBytes(file, bytes, StripHeaderBytes);
  const PictureStrip& first = Screen.Strips[0];
  if (Screen.StripCount > 0 && first.Buffer != nullptr && first.Size >= header.ImageBytes) {
    if (Save.Failed) return;
    GetImage(header.Left, 0, right, Screen.MaxY, first.Buffer);
    WriteBytes(file, first.Buffer, header.ImageBytes);
  } else {
    WriteRows(file, header.Left, right);
  }
}

// The division of the screen by StripCount: visit(x, last) for the columns
// of each strip, left to right, until a visit answers false; true when none did.
template <typename Visit>
bool EachStrip(Visit visit) {
  const int width = Screen.MaxX / (Screen.StripCount > 0 ? Screen.StripCount : 1);
  for (int last = -1; last < Screen.MaxX;) {
    const int x = last + 1;
    last = x + width < Screen.MaxX ? x + width : Screen.MaxX;
    if (!visit(x, last)) return false;
  }
  return true;
}

void CheckFatal(int16_t code) {
  if (code != IoOk) RunError(code);
}

bool HasChar(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

void PackStripHeader(const StripHeader& header, uint8_t bytes[StripHeaderBytes]) {
  bytes[0] = header.Tag;
  bytes[1] = header.StripsFollowing;
  PutLittleWord(bytes + 2, uint16_t(header.Driver));
  PutLittleWord(bytes + 4, uint16_t(header.Mode));
  PutLittleWord(bytes + 6, header.ImageBytes);
  PutLittleWord(bytes + 8, uint16_t(header.Left));
  PutLittleWord(bytes + 10, uint16_t(header.Top));
}

StripHeader UnpackStripHeader(const uint8_t bytes[StripHeaderBytes]) {
  StripHeader header;
  header.Tag = bytes[0];
  header.StripsFollowing = bytes[1];
  header.Driver = int16_t(LittleWord(bytes + 2));
  header.Mode = int16_t(LittleWord(bytes + 4));
  header.ImageBytes = LittleWord(bytes + 6);
  header.Left = int16_t(LittleWord(bytes + 8));
  header.Top = int16_t(LittleWord(bytes + 10));
  return header;
}

namespace {

void ReportFailedSave() {
  String255 reason = FileFailureReason();
  ForgetFileFailure();
  ShowFailureNotice("Some I/O error occurred - save may have gone awry!", reason.View());
  ReadWholeKey();
  ClearMessage();
}

// Puts the file's position after its last whole screen, cutting a torn tail
// (what a run killed during a save leaves, which no reader can use), so that
// the new screen follows whole screens. False, with nothing changed, when
// the records before the end do not chain up: the file is damaged, not torn.
bool SeekPastWholeScreens(DosFile& file, int32_t& end) {
  int32_t size = 0;
  CheckFatal(FileSize(file, &size));
  int32_t pos = 0, whole = 0;
  int following = -1;  // StripsFollowing the next record must have, -1 at a screen's start
  while (size - pos >= StripHeaderBytes) {
    uint8_t bytes[StripHeaderBytes];
    int32_t got = 0;
    CheckFatal(FileSeek(file, pos));
    CheckFatal(FileRead(file, bytes, StripHeaderBytes, &got));
    if (got < StripHeaderBytes) break;
    const StripHeader header = UnpackStripHeader(bytes);
    if (header.Tag != StripTag || (following >= 0 && header.StripsFollowing != following)) return false;
    const int64_t next = int64_t(pos) + StripHeaderBytes + header.ImageBytes;
    if (next > size) break;  // the block was cut
    pos = int32_t(next);
    following = header.StripsFollowing - 1;
    if (header.StripsFollowing == 0) whole = pos;
  }
  CheckFatal(FileSeek(file, whole));
  if (whole < size) CheckFatal(FileTruncate(file));
  end = whole;
  return true;
}

}  // namespace

void WriteScreenToFile(DosFile& file) {
  // Other runs saving into the same file wait until this screen is whole;
  // where the file cannot be locked, the save goes on unlocked.
  const bool locked = FileLock(file) == IoOk;
  int32_t start = 0;
  if (!SeekPastWholeScreens(file, start)) {
    if (locked) FileUnlock(file);
    ReportFailedSave();
    return;
  }
  SetViewPort(0, 0, Screen.MaxX, Screen.MaxY, true);
  // The records of one screen count down to 0 whatever the division gives.
  int strips = 0;
  EachStrip([&](int, int) {
    ++strips;
    return true;
  });
  Save.Failed = false;
  int i = 0;
  EachStrip([&](int x, int last) {
    ++i;
    StripHeader header = {StripTag,
                          uint8_t(strips - i),
                          Screen.GraphDriver,
                          Screen.GraphMode,
                          ImageSize(x, 0, last, Screen.MaxY),
                          int16_t(x),
                          0};
    WriteStrip(file, header, last);
    return true;
  });
  // A saved screen is on the disk before the program goes on.
  if (!Save.Failed && FileSync(file) != IoOk) Save.Failed = true;
  if (!Save.Failed) {
    if (locked) FileUnlock(file);
    return;
  }
  // A partial screen would leave every later screen unreadable: the file
  // keeps the screens it had before this save.
  CheckFatal(FileSeek(file, start));
  CheckFatal(FileTruncate(file));
  if (locked) FileUnlock(file);
  ReportFailedSave();
}

void OpenScreenFile(std::string_view name) {
  if (Settings.ScreenFileOpen) {
    Settings.ScreenFileOpen = false;
    CheckFatal(FileClose(Settings.ScreenFile));
  }
  DosFile& file = Settings.ScreenFile;
  int16_t code = FileOpen(file, name, OpenReadWrite);
  // Only a missing file is created, and only while it is missing: one that
  // another run made in the meantime is opened as it is, never emptied.
  bool created = false;
  if (code == IoFileNotFound || code == IoPathNotFound) {
    code = FileOpen(file, name, OpenCreateNew);
    created = code == IoOk;
    if (code == IoFileExists) code = FileOpen(file, name, OpenReadWrite);
  }
  if (code != IoOk) {
    String255 text = "Cannot open file ";
    text.Append(name);
    text.Append(" for screen saves");
    ShowFileError(text);
  } else if (created) {
    Settings.ScreenFileOpen = true;
  } else {
    uint8_t bytes[StripHeaderBytes];
    int32_t got = 0;
    CheckFatal(FileRead(file, bytes, StripHeaderBytes, &got));
    if (got == 0) {
      Settings.ScreenFileOpen = true;
    } else if (got == StripHeaderBytes && UnpackStripHeader(bytes).Driver == Screen.GraphDriver) {
      int32_t size = 0;
      CheckFatal(FileSize(file, &size));
      CheckFatal(FileSeek(file, size));
      Settings.ScreenFileOpen = true;
    } else {
      CheckFatal(FileClose(file));
      String255 text = "File ";
      text.Append(name);
      text.Append(" has illegal format");
      ShowError(text);
    }
  }
  if (Settings.ScreenFileOpen) Settings.ScreenFileName = name;
}

void ScreenFileCommand() {
  if (Settings.Interactive) ShowMessage("Enter name of file to save screens to:");
  String255 name;
  while (!ReadArgument(name, 63)) {}
  ClearMessage();
  TrimUpper(name);
  if (name.Empty()) return;
  if (!HasChar(name, '.')) name.Append(".PIC");
  if (!HasChar(name, ':') && !HasChar(name, '\\')) {
    String255 placed = Settings.PictureDir;
    placed.Append(name);
    name = placed;
  }
  if (!Settings.Checking) OpenScreenFile(name);
}

// Whether every strip of the division can be one image block. When the
// start-up got fewer strips than the screen needs, the division asks for
// wider ones, and those may not fit.
bool StripsFitBlocks() {
  return EachStrip([](int x, int last) { return ImageSize(x, 0, last, Screen.MaxY) != 0; });
}

void SaveScreenCommand() {
  // Nothing is opened or written for a save that cannot be made.
  if (!StripsFitBlocks()) {
    ShowError("Not enough memory to save the screen");
    return;
  }
  if (!Settings.ScreenFileOpen) OpenScreenFile(Settings.ScreenFileName);
  if (Settings.ScreenFileOpen) WriteScreenToFile(Settings.ScreenFile);
}
