// Timing. Headless runs never wait: Delay returns at once there.
#pragma once

#include <cstdint>

// Milliseconds of a clock that only goes forward, from an arbitrary start.
uint64_t MonotonicMilliseconds();

void Delay(unsigned milliseconds);
void NoSound();
