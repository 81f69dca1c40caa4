// What the machine's other modules and the display back-ends see of the
// keyboard: the scripted keys, the queue that real keys go into, the
// termination signals and the waits for a key. Internal to src/platform and
// the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
// Raises KeyCheckRaised; safe from another thread and from a signal handler.
void RaiseKeyCheckFromTimer();

// For the displays a person types into (their rows of the display table):
// ReadKey's wait once no key is queued, which pumps and shows the display
// until a key comes.
uint8_t WaitForTypedKey();
// Without a timer, KeyCheck comes due after this many key checks, which
// then reads the clock to see whether the display is due for a look. A
// check costs a few nanoseconds while drawing; a clock read in the browser
// costs far more.
constexpr unsigned KeyChecksBetweenLooks = 512;
// Sets that number (tests: a check due at every point); 0 restores it.
void SetKeyChecksBetweenLooks(unsigned checks);
// KeyCheck's look at the display during work: pumps it, shows the picture
// now and then and asks for the next look. False when it did not look.
bool LookForTypedKeys();
