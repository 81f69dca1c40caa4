// Timing. Headless runs never wait: Delay returns at once there.
#pragma once

void Delay(unsigned milliseconds);
void NoSound();
