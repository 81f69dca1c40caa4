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

constexpr uint16_t PrinterPortCount = 4;

// How long a byte may wait for a busy device or a full pipe before the port
// reports a time-out.
constexpr int PrinterDefaultTimeOutMs = 10000;

// One call of the service: function in AH, byte in AL, port in DX.
// Returns the status (AH after the call). A port whose file or device cannot
// be opened answers with time-out and I/O error; so does a port number
// above 3. A pipe without a reader, and a byte not taken within the time-out,
// answer with time-out; a failed write (a broken pipe, a full disk) with I/O
// error. After a failed print the next status call reports it once.
uint8_t BiosPrinter(uint8_t function, uint8_t byte, uint16_t port);

// Puts what a port wrote into its file on the disk (a device or a pipe has
// nothing to keep); a failure is the port's pending error.
void PrinterSync(uint16_t port);

// The runtime's pending input/output error of the printer ports: the IOResult
// code of the last host open or write that failed, 0 for none. Reading
// clears it.
[[nodiscard]] int16_t PrinterIoResult();

// Why the last failed print or status call failed, with the port's path
// ("LPT1.PRN: permission denied"), for standard error; empty before any.
const char* PrinterFailureReason();

// --- For the machine and the tests -----------------------------------------
// Every port stops accepting bytes once bytes more bytes have been printed
// (counted over all ports from this call on): from then on each print and
// status call reports time-out and I/O error, as an off-line printer does.
// 0 makes the printer off-line at once; -1 switches the fault off.
// GLOBRIX_PRINTER_FAIL_AFTER=N in the environment sets it at the first call.
void SetPrinterFailAfter(int64_t bytes);
// Where a port writes, in place of --printer and the default; nullptr goes
// back to them. Closes the port.
void SetPrinterPortPath(uint16_t port, const char* path);
// The time-out of every port, in milliseconds (tests shorten it).
void SetPrinterTimeOut(int milliseconds);
// Closes every port and forgets overrides, fault plan, time-out and pending error.
void ResetPrinterPorts();
