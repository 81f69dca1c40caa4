// The BIOS printer service (interrupt 17h) on ports 0..3 (LPT1..LPT4).
// Each port writes to a file or device (--printer N=PATH, default LPTN.PRN
// in the current directory, appended to).
#pragma once

#include <cstdint>

constexpr uint8_t PrinterPrintByte = 0;   // AH = 0: print the byte in AL
constexpr uint8_t PrinterInitialise = 1;  // AH = 1: initialise the port
constexpr uint8_t PrinterStatus = 2;      // AH = 2: read the status

// Status bits in AH.
constexpr uint8_t PrinterTimeOut = 0x01;
constexpr uint8_t PrinterIoError = 0x08;
constexpr uint8_t PrinterSelected = 0x10;
constexpr uint8_t PrinterOutOfPaper = 0x20;
constexpr uint8_t PrinterAcknowledge = 0x40;
constexpr uint8_t PrinterNotBusy = 0x80;

// One call of the service: function in AH, byte in AL, port in DX.
// Returns the status (AH after the call).
uint8_t BiosPrinter(uint8_t function, uint8_t byte, uint16_t port);
