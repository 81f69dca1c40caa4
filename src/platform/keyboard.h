// Keyboard in DOS form: ordinary keys arrive as their code (Enter 13, Esc 27,
// Backspace 8, Ctrl-C 3); an extended key arrives as 0 followed by its scan
// code (Up 72, Down 80, Left 75, Right 77, Ctrl-Up 141, Ctrl-Down 145,
// Ctrl-Left 115, Ctrl-Right 116). Ctrl-Break never ends the program.
#pragma once

#include <atomic>
#include <cstdint>

// Key codes as ReadKey delivers them.
constexpr uint8_t KeyExtended = 0;  // an extended key: its scan code follows
constexpr uint8_t KeyCtrlC = 3;
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEsc = 27;

// Scan codes after KeyExtended.
constexpr uint8_t ScanUp = 72;
constexpr uint8_t ScanDown = 80;
constexpr uint8_t ScanLeft = 75;
constexpr uint8_t ScanRight = 77;
constexpr uint8_t ScanCtrlUp = 141;
constexpr uint8_t ScanCtrlDown = 145;
constexpr uint8_t ScanCtrlLeft = 115;
constexpr uint8_t ScanCtrlRight = 116;
// Not a key: the pointer moved over the picture while the cursor takes it
// (WantPointer); PointerPixel tells where to.
constexpr uint8_t ScanPointer = 255;

// A key folded to upper case; only a to z change.
constexpr uint8_t UpperKey(uint8_t key) {
  return (key >= 'a' && key <= 'z') ? uint8_t(key - 'a' + 'A') : key;
}

// Waits for a key and returns its code, without echo. Headless, once the
// scripted keys are used up, every further read is Esc.
uint8_t ReadKey();

// Raised whenever KeyPressed has more to do than answer no: a key has been
// typed or scripted, a termination signal has come, or the window is due to
// be looked at again. Only KeyCheck lowers it.
extern std::atomic<bool> KeyCheckRaised;
// The whole test behind KeyPressed: lowers the flag, then looks at the keys,
// the signals and the window.
bool KeyCheck();
// A display with no timer to raise the flag has it raised by the checks
// themselves: this many more KeyCheckDue calls, then the look is due. Zero
// while a timer raises it, or nothing is to be looked at.
extern unsigned KeyChecksToLook;
// False while KeyPressed would answer no without looking: no key waits and
// nothing has raised the flag since the last look.
inline bool KeyCheckDue() {
  if (KeyCheckRaised.load(std::memory_order_relaxed)) return true;
  if (KeyChecksToLook == 0 || --KeyChecksToLook != 0) return false;
  KeyCheckRaised.store(true, std::memory_order_relaxed);
  return true;
}
// True when a key is waiting. Drawing calls it after every map point, so
// while nothing has raised the flag it is a load or two and a branch.
inline bool KeyPressed() { return KeyCheckDue() && KeyCheck(); }

// The cross-hair takes the pointer while wanted is true: a window then turns
// pointer motion over the picture into KeyExtended, ScanPointer and a left
// click into that and Enter, a right click into Esc. Turning it off drops
// pointer moves still queued, so no other reader ever sees one. Without a
// window nothing changes.
void WantPointer(bool wanted);

// The screen pixel of the pointer move just read; false when there is none
// (a script that typed the codes itself).
bool PointerPixel(int16_t& column, int16_t& row);
