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
