// What the machine's modules share among themselves: the key queue, the text
// screen's cells, the transcript's end, and the display back-end (an SDL2
// window or nothing at all). Internal to src/platform and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// --- Keyboard ---------------------------------------------------------------
// Replaces the scripted keys (already decoded) that come before any real key.
void SetScriptKeys(std::string_view keys);
// Positions in the script where {Idle} stood: the keys from there on are
// typed only once the program waits for a key with none typed ahead.
void SetScriptHolds(const std::vector<size_t>& holds);
// Queues a key code that a real keyboard delivered.
void PushKey(uint8_t code);
// Queues a pointer move to screen pixel (column, row) while the cursor wants
// the pointer (a move right after another one only updates it).
void PushPointerMove(int16_t column, int16_t row);
// True while the cursor takes the pointer (WantPointer).
bool PointerWanted();
// Reads of Esc past the end of the script after which a headless run stops.
constexpr int MaxReadsPastScript = 10000;
// Exit code of a headless run that kept reading keys after its script ended.
constexpr int ExitScriptExhausted = 124;
// Called from the signal handler: the next key call ends the program.
void NoteTerminationSignal(int signalNumber);
// Ends the program through Halt when a termination signal has arrived.
void CheckTerminationSignal();
// True while ReadKey waits for a key with none typed ahead.
bool WaitingForKey();
// Clears the queue, the script and the counters (tests).
void ResetKeyboard();

// --- Text screen --------------------------------------------------------------
constexpr int TextColumns = 80;
constexpr int TextRows = 25;
struct TextCell {
  uint8_t Char;  // code-page character
  uint8_t Attr;  // colour attribute: background in the high nibble, foreground low
};
const TextCell* TextScreenCells();  // TextRows rows of TextColumns cells
// How the back-ends show the text screen: cells of 8x16 pixels, the cursor
// an underline in a cell's last two rows.
constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int TextCursorFirstRow = TextCellHeight - 2;
// The 16 colours of the text screen's attributes (the CGA/VGA text palette).
inline constexpr uint32_t TextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// Draws cell (row, col) of the text screen with the glyphs of font (8x16):
// put(index, colour number) for each of its pixels, index counting the
// pixels of a picture TextColumns cells wide, row by row.
template <typename Put>
void DrawTextCell(int row, int col, bool underline, const uint8_t* font, Put put) {
  TextCell cell = TextScreenCells()[row * TextColumns + col];
  int fg = cell.Attr & 15;
  int bg = (cell.Attr >> 4) & 7;
  const uint8_t* glyph = font + size_t(cell.Char) * TextCellHeight;
  constexpr int Stride = TextColumns * TextCellWidth;
  for (int y = 0; y < TextCellHeight; ++y) {
    size_t first = size_t((row * TextCellHeight + y) * Stride + col * TextCellWidth);
    uint8_t bits = (underline && y >= TextCursorFirstRow) ? uint8_t(0xFF) : glyph[y];
    for (int x = 0; x < TextCellWidth; ++x) put(first + size_t(x), (bits & (0x80 >> x)) ? fg : bg);
  }
}
uint32_t TextScreenGeneration();  // changes whenever a cell or the cursor changes
// Sends the line being written, when there is one, to the transcript (at exit).
void FlushTextLine();

// --- Transcript ---------------------------------------------------------------
// Opens the transcript for appending; false when it cannot be opened (a
// FIFO that nothing reads is refused at once), with the reason in error.
bool TranscriptOpen(const std::string& path, std::string& error);
bool TranscriptOpen(const std::string& path);
void TranscriptLine(std::string_view kind, std::string_view text);  // "KIND: TEXT"
void TranscriptClose();
// A write or the close of the transcript failed (said on standard error once).
bool TranscriptFailed();

// --- Clock --------------------------------------------------------------------
uint64_t MonotonicMilliseconds();

// --- Headless back-end ----------------------------------------------------------
// True when a window can be tried at all (DISPLAY or WAYLAND_DISPLAY set).
bool DisplayConfigured();
// The key a headless run reads once the script is used up: Esc, until a
// program that keeps on reading is stopped through Halt.
uint8_t HeadlessKeyAfterScript();
void ResetHeadlessKeys();

// --- Display back-end ---------------------------------------------------------
// Opens the window, scale screen widths wide (0: as fits the desktop); false
// when no display is available, a video driver that shows nothing included
// (the run goes headless).
bool WindowOpen(int scale);
void WindowClose();
bool WindowActive();  // true while the window back-end runs
// Handles pending window events: keys into the queue, closing ends the program.
void WindowPump();
// Shows the framebuffer or the text screen when either has changed.
void WindowPresent();
// The text cursor is lit for this long, then dark for as long, from clock
// time 0 on: a VGA cursor changes every 16 frames at 70 Hz.
constexpr uint64_t TextCursorBlinkMs = 230;
// Waits up to milliseconds for a window event.
void WindowWait(int milliseconds);
// KeyPressed looks at the window only when KeyCheckRaised (keyboard.h) is
// raised. After each look it calls this: the back-end calls
// RaiseKeyCheckFromTimer once about milliseconds have passed, from its own
// timer thread, and returns true. A back-end without such a timer returns
// false: KeyPressed then keeps testing, and looks at the window every 64
// calls once 15 ms have passed.
bool WindowRaiseKeyCheckAfter(int milliseconds);
// Raises KeyCheckRaised; safe from another thread and from a signal handler.
void RaiseKeyCheckFromTimer();
// DOS codes of a key press (SDL key symbol and modifiers): 1 code, 2 for an
// extended key (0 and the scan code), or 0 when the key gives none itself
// (printable keys come as text input instead).
int DosKeyForKeyDown(int32_t keySym, uint16_t modifiers, uint8_t codes[2]);
// DOS codes of a key that is not a character, named as KeyboardEvent.key
// names it ("Enter", "ArrowUp", "F1"; Ctrl and Shift held or not): 1 code,
// 2 for an extended key, or 0 for any other name. Both back-ends share it.
int DosKeyForNamedKey(std::string_view key, bool ctrl, bool shift, uint8_t codes[2]);
// DOS codes of a browser key press (KeyboardEvent.key and the modifier
// keys held): 1 code, 2 for an extended key, or 0 when the key gives none
// and the browser may keep it.
int DosKeyForBrowserKey(std::string_view key, bool ctrl, bool shift, bool alt, bool meta, uint8_t codes[2]);
