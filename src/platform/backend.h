// The display back-end: one row of functions per host, chosen once when the
// display opens. Three rows exist: headless (no display at all; the
// default), the SDL2 window of the native build and the page of the browser
// build; each build links headless and its own window row. Nothing outside
// the rows asks which one runs: a new host, or a back-end of a test, is one
// more row. Internal to src/platform and the tests.
#pragma once

#include <cstdint>
#include <string_view>

struct DisplayBackend {
  const char* Name;  // "headless", "window", "browser"
  // True when the display can be tried at all (a desktop is configured).
  bool (*Configured)();
  // Opens it, scale screen widths wide (0: as fits the desktop); false when
  // it cannot be had, a video driver that shows nothing included.
  bool (*Open)(int scale);
  void (*Close)();
  // Handles pending events: keys into the queue, closing ends the program.
  void (*Pump)();
  // Shows the framebuffer or the text screen when either has changed.
  void (*Present)();
  // Waits up to milliseconds for an event.
  void (*Wait)(int milliseconds);
  // KeyPressed looks at the display only when KeyCheckRaised (keyboard.h)
  // is raised. After each look it calls this: the back-end calls
  // RaiseKeyCheckFromTimer once about milliseconds have passed, from its
  // own timer thread, and returns true. A back-end without such a timer
  // returns false: KeyPressed then keeps testing, and looks at the display
  // every 64 calls once 15 ms have passed.
  bool (*RaiseKeyCheckAfter)(int milliseconds);
  // Delay: waits that long while the display stays alive, or returns at
  // once where no one watches, so that scripted runs go at full speed.
  void (*Delay)(unsigned milliseconds);
  // The key ReadKey returns when none is queued: a typed one waited for, or
  // headless the answer that ends every dialogue (see HeadlessKeyAfterScript).
  uint8_t (*KeyWhenNoneQueued)();
  // KeyCheck's look for keys during work; false when it did not look.
  bool (*LookForKeys)();
  // Longest a wait for a file or a printer port goes without a Pump.
  int EventGapMs;
  // A person sees the screen: errors shown on it need no copy on standard
  // error.
  bool Watched;
};

// The rows: headless (backend_headless.cpp) and the host's window
// (backend_sdl.cpp natively, backend_web.cpp in the browser).
extern const DisplayBackend HeadlessDisplay;
extern const DisplayBackend WindowDisplay;

// The display in use: HeadlessDisplay until StartDisplay opens another.
const DisplayBackend& Display();
// Opens backend and makes it the one in use; false, with headless staying,
// when it cannot be opened.
bool StartDisplay(const DisplayBackend& backend, int scale);
// Closes the display in use; headless from then on.
void StopDisplay();

// Headless: Esc, until a program that keeps on reading once the script is
// used up is stopped through Halt.
uint8_t HeadlessKeyAfterScript();
void ResetHeadlessKeys();  // the reads past the script count from 0 again

// For the window rows: Delay that pumps and shows the display while it waits.
void DelayShowingDisplay(unsigned milliseconds);

// The text cursor is lit for this long, then dark for as long, from clock
// time 0 on: a VGA cursor changes every 16 frames at 70 Hz.
constexpr uint64_t TextCursorBlinkMs = 230;

// DOS codes of a key press (SDL key symbol and modifiers): 1 code, 2 for an
// extended key (0 and the scan code), or 0 when the key gives none itself
// (printable keys come as text input instead).
int DosKeyForKeyDown(int32_t keySym, uint16_t modifiers, uint8_t codes[2]);
// DOS codes of a key that is not a character, named as KeyboardEvent.key
// names it ("Enter", "ArrowUp", "F1"; Ctrl and Shift held or not): 1 code,
// 2 for an extended key, or 0 for any other name. Both window rows share it.
int DosKeyForNamedKey(std::string_view key, bool ctrl, bool shift, uint8_t codes[2]);
// DOS codes of a browser key press (KeyboardEvent.key and the modifier
// keys held): 1 code, 2 for an extended key, or 0 when the key gives none
// and the browser may keep it.
int DosKeyForBrowserKey(std::string_view key, bool ctrl, bool shift, bool alt, bool meta, uint8_t codes[2]);
