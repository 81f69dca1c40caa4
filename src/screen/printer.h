// Printer hardcopy: the H command prints the graphics screen on an
// Epson-compatible 8-pin printer, one pixel a dot, screen rows down the paper.
#pragma once

#include <cstdint>

constexpr int LineBufferBytes = 2000;
// Columns that fit the line buffer after the five bytes of the graphics command.
constexpr int MaxPrintColumns = LineBufferBytes - 5;
// Status bits that stop the printout: time-out, I/O error, out of paper.
constexpr uint8_t PrinterErrorBits = 0x29;
// Row i of a band (0 at the top) drives pin bit PinMasks[i].
constexpr uint8_t PinMasks[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Registers of one call of the BIOS printer service.
struct PrinterRegisters {
  uint8_t AH;   // function in, status out
  uint8_t AL;   // byte to print
  uint16_t DX;  // BIOS printer number
};

// The state of one Hardcopy call.
struct PrinterJob {
  uint16_t Port;                        // BIOS printer number, 0..3
  bool PrintingOn;                      // bytes are still sent; false once the user gave up
  uint8_t Passes;                       // how often each band line is printed, 1..10
  uint8_t BandRows;                     // rows of the band being printed, 1..8
  uint8_t LineBuffer[LineBufferBytes];  // [0..4] graphics command, [x + 5] pins of column x
  uint16_t LineLength;                  // bytes of LineBuffer sent per line
  PrinterRegisters Registers;           // the last service call
};

extern PrinterJob Job;

// The H command: printer number 1..4 (anything else means 1), passes 1..10.
void Hardcopy(uint8_t printerNumber, uint8_t passes);
// Waits, with "Please, check the printer!", until the printer reports no
// error; false when the user gave up (Q, Ctrl-C, Esc).
bool PrinterReady();
// Sends one byte while PrintingOn; an error status asks PrinterReady.
void PrinterSend(uint8_t byte);
// Initialises the port and sets the line spacing to 24/216 inch.
void PrinterStart();
// Prints band number band of Job.BandRows := rows rows, Passes times.
void PrintBand(uint8_t rows, int band);
// The pin byte of column x in band band, for the Job.BandRows top rows.
uint8_t ColumnPins(int x, int band);
