// The configuration reader. Every line goes through the CommandBuffer and the
// ordinary word and number readers, so values may be decimals or d:m:s.
#include "control/configuration.h"

#include <cmath>
#include <cstdint>

#include "control/arguments.h"
#include "control/command_check.h"
#include "control/settings.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "screen/console.h"
#include "screen/graphics_setup.h"
#include "screen/screen_state.h"

const char* const ConfigKeyNames[ConfigKeyCount + 1] = {"",    "CMD", "LST", "PIC", "MPX", "MOD", "ASP",
                                                        "GRC", "BRC", "BGC", "PAL", "OVP", "PRN"};

namespace {

struct ConfigurationState {
  DosTextFile File;  // GLOBRIX.CNF while it is read
};

ConfigurationState Configuration;

int16_t SaturateInt16(int32_t value) {
  if (value < INT16_MIN) return INT16_MIN;
  if (value > INT16_MAX) return INT16_MAX;
  return int16_t(value);
}

// The background colour is held unsigned: a negative value wraps to a large
// one, which the start-up's clamping turns into the highest colour.
uint16_t WrapUnsigned16(int32_t value) {
  if (value < INT16_MIN) value = INT16_MIN;
  if (value > UINT16_MAX) value = UINT16_MAX;
  return uint16_t(value);
}

int32_t ReadRoundedNumber() { return RoundToInt32(double(ReadNumber())); }

void ReadDirectory(String63& dir) { dir = NormaliseDirectory(NextWord().View()); }

void AddMapDirectory() {
  if (Settings.MapDirCount >= MaxMapDirs) {
    ShowError("Too many MPX lines in configuration file");
    return;
  }
  ReadDirectory(Settings.MapDirs[Settings.MapDirCount]);
  Settings.MapDirCount = uint8_t(Settings.MapDirCount + 1);
}

// A mode of another size or colour depth needs new measures, images and
// strips; the old ones would keep or restore the wrong picture.
void SelectGraphicsMode() {
  SetGraphicsMode(SaturateInt16(ReadRoundedNumber()));
  if (GetMaxX() != Screen.MaxX || GetMaxY() != Screen.MaxY || GetMaxColor() != Screen.MaxColour)
    RebuildScreenForMode();
}

void SetAspectFactor() {
  float value = ReadNumber();
  if (value > 0.0f && value <= 9999.0f) Settings.AspectFactor = value;
}

// The colour limit is the mode's own, so that a MOD line above counts.
void SetPaletteEntry() {
  int32_t entry = ReadRoundedNumber();
  int32_t colour = ReadRoundedNumber();
  PaletteType palette;
  GetPalette(palette);
  if (entry < 0 || entry >= int32_t(palette.Size)) return;
  if (colour < 0 || colour > int32_t(GetMaxColor())) return;
  SetPalette(uint16_t(entry), int16_t(colour));
}

void SetOverprintings() {
  int32_t value = ReadRoundedNumber();
  if (value >= 1 && value <= 10) Settings.Overprintings = uint8_t(value);
}

void SetPrinterPort() {
  int32_t value = ReadRoundedNumber();
  if (value >= 1 && value <= 4) Settings.PrinterPort = uint8_t(value);
}

void ApplyConfigLine(ConfigKey key) {
  switch (key) {
    case CmdKey: ReadDirectory(Settings.CommandDir); break;
    case LstKey: ReadDirectory(Settings.ListDir); break;
    case PicKey: ReadDirectory(Settings.PictureDir); break;
    case MpxKey: AddMapDirectory(); break;
    case ModKey: SelectGraphicsMode(); break;
    case AspKey: SetAspectFactor(); break;
    case GrcKey: Settings.GridColour = SaturateInt16(ReadRoundedNumber()); break;
    case BrcKey: Settings.BorderColour = SaturateInt16(ReadRoundedNumber()); break;
    case BgcKey: Settings.BackgroundColour = WrapUnsigned16(ReadRoundedNumber()); break;
    case PalKey: SetPaletteEntry(); break;
    case OvpKey: SetOverprintings(); break;
    case PrnKey: SetPrinterPort(); break;
    case NoConfigKey: break;
  }
}

void ReadConfigLine() {
  TextReadLn(Configuration.File, Settings.CommandBuffer);
  TrimUpper(Settings.CommandBuffer);
  Settings.ReadPos = 1;
  String255 word = NextWord();
  ConfigKey key = FindConfigKey(word.View());
  if (key != NoConfigKey) {
    ApplyConfigLine(key);
    return;
  }
  if (word.Length() > 0 && word[0] == ';') return;
  // What the user sees for a line whose key word is none of the twelve.
  String255 message = "Illegal specification ";
  message.Append(word.View());
  message.Append(" in configuration file");
  ShowError(message.View());
}

}  // namespace

int32_t RoundToInt32(double value) {
  if (!(value < 2147483647.0)) return INT32_MAX;  // NaN too
  if (value <= -2147483648.0) return INT32_MIN;
  return int32_t(std::nearbyint(value));
}

ConfigKey FindConfigKey(std::string_view word) {
  for (int k = 1; k <= ConfigKeyCount; ++k)
    if (word == ConfigKeyNames[k]) return ConfigKey(k);
  return NoConfigKey;
}

String63 NormaliseDirectory(std::string_view value) {
  String63 dir = value;
  // A final "/" separates as a final "\" does.
  if (dir.Empty() || (dir[dir.Length() - 1] != '\\' && dir[dir.Length() - 1] != '/')) dir.Append('\\');
  return dir;
}

void ReadConfiguration() {
  Settings.MapDirCount = 0;
  Settings.CommandDir.Clear();
  Settings.ListDir.Clear();
  Settings.PictureDir.Clear();
  if (TextOpen(Configuration.File, ConfigFileName) != IoOk) {
    // A missing file is the usual case; one that is there and refused
    // leaves every setting at its default, which the user should know.
    const char* reason = FileFailureReason();
    if (*reason != '\0') {
      String255 notice = "Configuration file ";
      notice.Append(ConfigFileName);
      notice.Append(" could not be read; the defaults are used");
      EchoNotice(notice.View(), reason);
      ForgetFileFailure();
    }
    return;
  }
  EnterLineFile(ConfigFileName);
  while (!TextEof(Configuration.File)) {
    CountLine();
    ReadConfigLine();
  }
  LeaveLineFile();
  TextClose(Configuration.File);
}
