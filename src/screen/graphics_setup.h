// The graphics screen: start, modes, measures, images, picture strips and the
// busy indicator.
#pragma once

#include <cstdint>

constexpr uint8_t IndicatorShow = 0;
constexpr uint8_t IndicatorToggle = 1;
constexpr uint8_t IndicatorRemove = 2;

void InitScreenState();
void StartGraphics();
void SetGraphicsMode(int16_t mode);
void StopGraphics();
void EraseScreen();
void PreserveScreen();
void RestoreScreen();
void BusyIndicator(uint8_t mode);

// Measures the screen of the mode now in force and builds its five images
// and picture strips again; for a mode chosen after the start (MOD key),
// whose size or colours may differ from the detected one's. Aspect is the
// mode's own again: the start-up applies AspectFactor after the configuration.
void RebuildScreenForMode();
// True when all five small images got their memory.
bool ScreenImagesComplete();
// The line, cell and indicator images; each capture only when its block was
// obtained. Leaves the screen cleared.
void MakeScreenImages();
// The text screen's four lines about the picture that cannot be kept, a key
// wait, and graphics again.
void ReportPictureMemoryShortage();
