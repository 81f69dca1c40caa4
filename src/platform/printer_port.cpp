// The BIOS printer service over host files and devices. A port is opened for
// appending when it is initialised or gets its first byte and stays open to
// the end of the process; bytes go out one at a time, unbuffered, so that a
// failing device is seen at the byte that failed.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos_files.h"
#include "platform/options.h"

namespace {

struct PrinterPortState {
  int Handle;             // host file handle, -1 while closed
  bool WriteFailed;       // the last print failed; the next status reports it once
  std::string Override;   // path set by a test, empty for --printer or the default
};

struct PrinterPortsState {
  PrinterPortState Ports[PrinterPortCount];
  bool FaultRead;         // GLOBRIX_PRINTER_FAIL_AFTER has been looked at
  int64_t FailAfter;      // bytes still accepted before the fault; -1: no fault
  int16_t PendingError;   // IOResult of the last failed open or write
};

PrinterPortsState Printers = {
    {{-1, false, {}}, {-1, false, {}}, {-1, false, {}}, {-1, false, {}}}, false, -1, IoOk};

constexpr uint8_t StatusReady = PrinterNotBusy | PrinterSelected;
constexpr uint8_t StatusFailed = PrinterTimeOut | PrinterIoError;

void ReadFaultPlan() {
  if (Printers.FaultRead) return;
  Printers.FaultRead = true;
  const char* text = std::getenv("GLOBRIX_PRINTER_FAIL_AFTER");
  if (text == nullptr || *text == '\0') return;
  char* end = nullptr;
  long long bytes = std::strtoll(text, &end, 10);
  if (end != nullptr && *end == '\0' && bytes >= 0) Printers.FailAfter = bytes;
}

bool Faulted() { return Printers.FailAfter == 0; }

std::string PortPath(uint16_t port) {
  const PrinterPortState& state = Printers.Ports[port];
  if (!state.Override.empty()) return state.Override;
  const char* configured = PrinterPath(int(port) + 1);
  if (configured != nullptr) return configured;
  return "LPT" + std::to_string(port + 1) + ".PRN";
}

int16_t CodeOfOpenError(int error) {
  switch (error) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR: return IoPathNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: return IoAccessDenied;
    default: return IoDiskWrite;
  }
}

// Opens the port's file or device when it is not open yet.
bool EnsureOpen(uint16_t port) {
  PrinterPortState& state = Printers.Ports[port];
  if (state.Handle >= 0) return true;
  std::string path = PortPath(port);
  int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  if (handle < 0) {
    Printers.PendingError = CodeOfOpenError(errno);
    return false;
  }
  state.Handle = handle;
  return true;
}

void ClosePort(uint16_t port) {
  PrinterPortState& state = Printers.Ports[port];
  if (state.Handle >= 0) ::close(state.Handle);
  state.Handle = -1;
  state.WriteFailed = false;
}

uint8_t PrintByte(uint16_t port, uint8_t byte) {
  PrinterPortState& state = Printers.Ports[port];
  if (Faulted()) return StatusFailed;
  if (!EnsureOpen(port)) return StatusFailed;
  for (;;) {
    ssize_t put = ::write(state.Handle, &byte, 1);
    if (put == 1) break;
    if (put < 0 && errno == EINTR) continue;
    state.WriteFailed = true;
    Printers.PendingError = IoDiskWrite;
    return StatusFailed;
  }
  if (Printers.FailAfter > 0) --Printers.FailAfter;
  return StatusReady;
}

uint8_t ReadStatus(uint16_t port) {
  PrinterPortState& state = Printers.Ports[port];
  if (Faulted()) return StatusFailed;
  if (!EnsureOpen(port)) return StatusFailed;
  if (state.WriteFailed) {
    // One report per failed byte; asking again tries the device afresh.
    state.WriteFailed = false;
    return StatusFailed;
  }
  return StatusReady;
}

}  // namespace

uint8_t BiosPrinter(uint8_t function, uint8_t byte, uint16_t port) {
  ReadFaultPlan();
  if (port >= PrinterPortCount) return StatusFailed;
  switch (function) {
    case PrinterPrintByte: return PrintByte(port, byte);
    case PrinterInitialise:
      Printers.Ports[port].WriteFailed = false;
      return ReadStatus(port);
    case PrinterStatus: return ReadStatus(port);
    default: return StatusFailed;
  }
}

int16_t PrinterIoResult() {
  int16_t code = Printers.PendingError;
  Printers.PendingError = IoOk;
  return code;
}

void SetPrinterFailAfter(int64_t bytes) {
  Printers.FaultRead = true;
  Printers.FailAfter = bytes < 0 ? -1 : bytes;
}

void SetPrinterPortPath(uint16_t port, const char* path) {
  if (port >= PrinterPortCount) return;
  ClosePort(port);
  Printers.Ports[port].Override = path == nullptr ? "" : path;
}

void ResetPrinterPorts() {
  for (uint16_t port = 0; port < PrinterPortCount; ++port) {
    ClosePort(port);
    Printers.Ports[port].Override.clear();
  }
  Printers.FaultRead = true;
  Printers.FailAfter = -1;
  Printers.PendingError = IoOk;
}
