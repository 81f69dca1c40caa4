// The keyboard: scripted keys first, then what the display delivers. What a
// read finds once the queue is empty is the display's (headless: a used-up
// script reads as an endless run of Esc, so every dialogue ends).
#include "platform/keyboard.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyboard_internal.h"
#include "platform/runtime.h"
#include "platform/text_screen_internal.h"

namespace {

constexpr int QueueSize = 256;         // a BIOS buffer holds far fewer; this is plenty
constexpr int LookGapMs = 1;           // during work the window is looked at this often
constexpr uint64_t PumpGapMs = 15;     // without a timer the window is looked at this often
constexpr uint64_t PresentGapMs = 40;  // and the picture shown this often: a scaled
                                       // frame can take several ms on a software renderer

struct PointerSpot {
  int16_t Column;  // screen pixel under the pointer
  int16_t Row;
};

constexpr int MaxPointerMoves = QueueSize / 2;  // each move takes two codes of the queue

struct KeyboardState {
  std::string Script;             // decoded --keys, in order
  size_t ScriptPos = 0;           // next unread script key
  std::vector<size_t> Holds;      // script positions held back until the program idles ({Idle})
  size_t NextHold = 0;            // first hold not yet released
  uint8_t Queue[QueueSize] = {};  // keys from the window, oldest at Head
  int Head = 0;                   // next key to read
  int Count = 0;                  // keys waiting
  uint64_t LastPresentMs = 0;     // when KeyPressed last showed the picture
  bool NoTimer = false;           // the back-end cannot raise the key check by time
  unsigned ChecksBetweenLooks = KeyChecksBetweenLooks;  // without a timer
  uint64_t LastLookMs = 0;                              // when KeyPressed last looked at the window
  bool PointerWanted = false;                           // the cross-hair takes pointer moves
  PointerSpot Moves[MaxPointerMoves] = {};              // where each queued pointer move goes, oldest first
  int MovesHead = 0;                                    // oldest queued move
  int MoveCount = 0;                                    // moves queued
  bool Waiting = false;                                 // ReadKey waits for a real key
};

KeyboardState Keys;
volatile std::sig_atomic_t PendingSignal = 0;  // set by the signal handler only

void RaiseKeyCheck() { KeyCheckRaised.store(true, std::memory_order_relaxed); }

// Script keys up to the next unreleased hold are typed; the rest waits.
size_t ScriptVisibleEnd() {
  return Keys.NextHold < Keys.Holds.size() ? Keys.Holds[Keys.NextHold] : Keys.Script.size();
}

// A blocking read with nothing typed ahead releases the keys after a hold.
void ReleaseHeldKeys() {
  RaiseKeyCheck();
  while (Keys.NextHold < Keys.Holds.size() && Keys.Holds[Keys.NextHold] <= Keys.ScriptPos) ++Keys.NextHold;
}

bool PopKey(uint8_t& code) {
  if (Keys.ScriptPos < ScriptVisibleEnd()) {
    code = uint8_t(Keys.Script[Keys.ScriptPos++]);
    return true;
  }
  if (Keys.Count == 0) return false;
  code = Keys.Queue[Keys.Head];
  Keys.Head = (Keys.Head + 1) % QueueSize;
  --Keys.Count;
  return true;
}

bool KeyWaiting() { return Keys.ScriptPos < ScriptVisibleEnd() || Keys.Count > 0; }

}  // namespace

// Raised at start, so that the first KeyPressed looks at everything.
std::atomic<bool> KeyCheckRaised{true};
unsigned KeyChecksToLook = 0;

void RaiseKeyCheckFromTimer() { RaiseKeyCheck(); }

void SetScriptKeys(std::string_view keys) {
  Keys.Script.assign(keys.data(), keys.size());
  Keys.ScriptPos = 0;
  Keys.Holds.clear();
  Keys.NextHold = 0;
  ResetHeadlessKeys();
  RaiseKeyCheck();
}

void SetScriptHolds(const std::vector<size_t>& holds) {
  Keys.Holds = holds;
  Keys.NextHold = 0;
  RaiseKeyCheck();
}

void PushKey(uint8_t code) {
  if (Keys.Count == QueueSize) return;  // a full buffer drops the key, as the BIOS does
  Keys.Queue[(Keys.Head + Keys.Count) % QueueSize] = code;
  ++Keys.Count;
  RaiseKeyCheck();
}

void ResetKeyboard() {
  const unsigned checks = Keys.ChecksBetweenLooks;  // a test's setting outlives the resets
  Keys = KeyboardState();
  Keys.ChecksBetweenLooks = checks;
  ResetHeadlessKeys();
  PendingSignal = 0;
  KeyChecksToLook = 0;
  RaiseKeyCheck();
}

bool WaitingForKey() { return Keys.Waiting; }

void SetKeyChecksBetweenLooks(unsigned checks) {
  Keys.ChecksBetweenLooks = checks == 0 ? KeyChecksBetweenLooks : checks;
}

// A lock-free atomic store is safe in a signal handler.
void NoteTerminationSignal(int signalNumber) {
  PendingSignal = signalNumber;
  RaiseKeyCheck();
}

void CheckTerminationSignal() {
  if (PendingSignal == 0) return;
  int signalNumber = int(PendingSignal);
  PendingSignal = 0;
  std::fprintf(stderr, "globrix: stopped by signal %d\n", signalNumber);
  Halt(128 + signalNumber);
}

uint8_t ReadKey() {
  CheckTerminationSignal();
  // What stands on an unfinished text line is what the user sees while asked
  // for a key: the transcript gets it now, before anything that follows.
  FlushTextLine();
  uint8_t code = 0;
  if (!KeyWaiting()) ReleaseHeldKeys();
  if (PopKey(code)) return code;
  return Display().KeyWhenNoneQueued();
}

uint8_t WaitForTypedKey() {
  const DisplayBackend& display = Display();
  uint8_t code = 0;
  for (;;) {
    display.Pump();
    CheckTerminationSignal();
    if (PopKey(code)) {
      Keys.Waiting = false;
      return code;
    }
    Keys.Waiting = true;
    display.Present();
    display.Wait(15);
  }
}

// Work in progress: looks at the display now and asks for the next look. A
// back-end without a timer has the check come due after so many checks, and
// the looks are then spaced by the clock.
bool LookForTypedKeys() {
  const DisplayBackend& display = Display();
  uint64_t now = MonotonicMilliseconds();
  if (Keys.NoTimer && now - Keys.LastLookMs < PumpGapMs) {
    KeyChecksToLook = Keys.ChecksBetweenLooks;
    return false;
  }
  Keys.LastLookMs = now;
  display.Pump();
  if (now - Keys.LastPresentMs >= PresentGapMs) {
    Keys.LastPresentMs = now;
    display.Present();
  }
  Keys.NoTimer = !display.RaiseKeyCheckAfter(LookGapMs);
  KeyChecksToLook = Keys.NoTimer ? Keys.ChecksBetweenLooks : 0;
  return true;
}

bool KeyCheck() {
  // Lowered first: a key or a tick that comes during the test raises it again.
  KeyCheckRaised.store(false, std::memory_order_relaxed);
  CheckTerminationSignal();
  if (!KeyWaiting()) {
    // Only a look at the display can bring a key now.
    if (!Display().LookForKeys() || !KeyWaiting()) return false;
  }
  RaiseKeyCheck();  // the key stays waiting until it is read
  return true;
}

namespace {

uint8_t QueuedKey(int index) { return Keys.Queue[(Keys.Head + index) % QueueSize]; }

bool LastQueuedIsPointerMove() {
  return Keys.Count >= 2 && QueuedKey(Keys.Count - 2) == KeyExtended &&
         QueuedKey(Keys.Count - 1) == ScanPointer && Keys.MoveCount > 0;
}

// Takes the pointer moves out of the queue; the keys keep their order.
void DropPointerMoves() {
  uint8_t kept[QueueSize];
  int count = 0;
  for (int i = 0; i < Keys.Count; ++i) {
    uint8_t code = QueuedKey(i);
    if (code == KeyExtended && i + 1 < Keys.Count) {
      uint8_t scan = QueuedKey(++i);
      if (scan == ScanPointer) continue;
      kept[count++] = code;
      code = scan;
    }
    kept[count++] = code;
  }
  for (int i = 0; i < count; ++i) Keys.Queue[i] = kept[i];
  Keys.Head = 0;
  Keys.Count = count;
  Keys.MovesHead = 0;
  Keys.MoveCount = 0;
}

}  // namespace

void WantPointer(bool wanted) {
  if (!wanted && Keys.PointerWanted) DropPointerMoves();
  Keys.PointerWanted = wanted;
}

bool PointerWanted() { return Keys.PointerWanted; }

void PushPointerMove(int16_t column, int16_t row) {
  if (!Keys.PointerWanted) return;
  if (LastQueuedIsPointerMove()) {
    // Only the newest place of a run of moves matters.
    Keys.Moves[(Keys.MovesHead + Keys.MoveCount - 1) % MaxPointerMoves] = {column, row};
    return;
  }
  if (Keys.Count + 2 > QueueSize || Keys.MoveCount == MaxPointerMoves) return;
  Keys.Moves[(Keys.MovesHead + Keys.MoveCount) % MaxPointerMoves] = {column, row};
  ++Keys.MoveCount;
  PushKey(KeyExtended);
  PushKey(ScanPointer);
}

bool PointerPixel(int16_t& column, int16_t& row) {
  if (Keys.MoveCount == 0) return false;
  column = Keys.Moves[Keys.MovesHead].Column;
  row = Keys.Moves[Keys.MovesHead].Row;
  Keys.MovesHead = (Keys.MovesHead + 1) % MaxPointerMoves;
  --Keys.MoveCount;
  return true;
}
