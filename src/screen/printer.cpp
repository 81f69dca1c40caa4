// Printer hardcopy over the BIOS printer service: bit-image mode 6 (90 dots
// an inch across), 8-pin bands at a line spacing of 24/216 inch, so the dots
// of successive bands touch.
#include "screen/printer.h"

#include <cstdint>

#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/words.h"
#include "screen/console.h"
#include "screen/screen_state.h"

PrinterJob Job;

namespace {

constexpr uint8_t Esc = 27;
constexpr uint8_t CtrlC = 3;

uint8_t CallPrinterService(uint8_t function, uint8_t byte) {
  Job.Registers.AH = function;
  Job.Registers.AL = byte;
  Job.Registers.DX = Job.Port;
  Job.Registers.AH = BiosPrinter(function, byte, Job.Port);
  return Job.Registers.AH;
}

void ShowAndWait(const char* text) {
  ShowFailureNotice(text, PrinterFailureReason());
  ReadKey();
  ClearMessage();
}

}  // namespace

bool PrinterReady() {
  for (;;) {
    if ((CallPrinterService(PrinterStatus, 0) & PrinterErrorBits) == 0) return true;
    ShowFailureNotice("Please, check the printer!", PrinterFailureReason());
    uint8_t key = UpperKey(ReadKey());
    ClearMessage();
    if (key == 'Q' || key == CtrlC || key == Esc) return false;
  }
}

void PrinterSend(uint8_t byte) {
  if (!Job.PrintingOn) return;
  // A byte that met an error is not sent again: printing goes on with the next.
  if (CallPrinterService(PrinterPrintByte, byte) & PrinterErrorBits) Job.PrintingOn = PrinterReady();
}

void PrinterStart() {
  CallPrinterService(PrinterInitialise, 0);
  PrinterSend(0x1B);
  PrinterSend('3');
  PrinterSend(24);
  PrinterSend(0x0A);
}

uint8_t ColumnPins(int x, int band) {
  uint8_t pins = 0;
  for (int i = 0; i < Job.BandRows && i < 8; ++i)
    if (GetPixel(x, 8 * band + i) != 0) pins = uint8_t(pins | PinMasks[i]);
  return pins;
}

void PrintBand(uint8_t rows, int band) {
  if (!Job.PrintingOn) return;
  Job.BandRows = rows;
  int columns = Job.LineLength - 5;
  for (int x = 0; x < columns; ++x) Job.LineBuffer[x + 5] = ColumnPins(x, band);
  for (int pass = 0; pass < Job.Passes; ++pass) {
    for (int i = 0; i < Job.LineLength; ++i) PrinterSend(Job.LineBuffer[i]);
    PrinterSend(0x0D);  // back to the line's start: the next pass prints over the same dots
  }
  PrinterSend(0x0A);
}

void Hardcopy(uint8_t printerNumber, uint8_t passes) {
  Job.Port = printerNumber >= 1 && printerNumber <= 4 ? uint16_t(printerNumber - 1) : 0;
  Job.Passes = passes < 1 ? 1 : passes > 10 ? 10 : passes;
  int rows = Screen.MaxY + 1;
  // A screen wider than the line buffer is printed up to the buffer's width.
  int columns = Screen.MaxX + 1;
  if (columns > MaxPrintColumns) columns = MaxPrintColumns;
  if (columns < 1 || rows < 1) return;
  SetViewPort(0, 0, Screen.MaxX, Screen.MaxY, true);
  (void)PrinterIoResult();  // reading clears it: an earlier printout's error is not this one's

  Job.PrintingOn = PrinterReady();
  if (!Job.PrintingOn) return;
  PrinterStart();

  Job.LineBuffer[0] = 0x1B;
  Job.LineBuffer[1] = '*';
  Job.LineBuffer[2] = 6;
  PutLittleWord(&Job.LineBuffer[3], uint16_t(columns));
  Job.LineLength = uint16_t(columns + 5);
  for (int band = 0; band < rows / 8; ++band) PrintBand(8, band);
  if (rows % 8 != 0) PrintBand(uint8_t(rows % 8), rows / 8);

  // After a give-up the printer is asked once more, but nothing is sent.
  if (PrinterReady()) {
    PrinterSend(0x1B);
    PrinterSend('2');
  }
  // A printout into a file is on the disk before the program goes on.
  PrinterSync(Job.Port);
  if (PrinterIoResult() != 0) ShowAndWait("Some I/O error occurred - hardcopy may have gone awry!");
}
