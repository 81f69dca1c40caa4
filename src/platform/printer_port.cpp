// The BIOS printer service over host files and devices. A port is opened for
// appending when it is initialised or gets its first byte and stays open to
// the end of the process; bytes go out one at a time, unbuffered, so that a
// failing device is seen at the byte that failed. Nothing here waits without
// bound: the port is opened and written without blocking, and a byte that a
// device or pipe does not take within the port's time-out is a time-out, as
// on a printer that stays busy.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/dos_files_ops.h"
#include "platform/keyboard_internal.h"
#include "platform/options.h"

namespace {

struct PrinterPortState {
  int Handle;            // host file handle, -1 while closed
  uint8_t FailedStatus;  // status of the last failed print, reported once by the next status; 0: none
  std::string Override;  // path set by a test, empty for --printer or the default
};

struct PrinterPortsState {
  PrinterPortState Ports[PrinterPortCount];
  bool FaultRead;        // GLOBRIX_PRINTER_FAIL_AFTER has been looked at
  int64_t FailAfter;     // bytes still accepted before the fault; -1: no fault
  int16_t PendingError;  // IOResult of the last failed open or write
  int TimeOutMs;         // how long a byte may wait for a busy device or a full pipe
  std::string Reason;    // why the last print or status call failed, for standard error
};

PrinterPortsState Printers = {
    {{-1, 0, {}}, {-1, 0, {}}, {-1, 0, {}}, {-1, 0, {}}}, false, -1, IoOk, PrinterDefaultTimeOutMs, {}};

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

// The reason in lower case, after the path of the port it is about.
void NoteReason(const std::string& path, const char* reason) {
  Printers.Reason = path + ": " + reason;
  char& first = Printers.Reason[path.size() + 2];
  if (first >= 'A' && first <= 'Z') first = char(first - 'A' + 'a');
}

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
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return IoAccessDenied;
    default: return IoDiskWrite;
  }
}

// Opens the port's file or device when it is not open yet. Returns the
// status of the port: ready, or what keeps it from being opened. A pipe
// without a reader (or a device without its hardware) is a printer that does
// not answer: a time-out, not an input/output error of the runtime.
uint8_t EnsureOpen(uint16_t port) {
  PrinterPortState& state = Printers.Ports[port];
  if (state.Handle >= 0) return StatusReady;
  std::string path = PortPath(port);
  int handle = -1;
  do {
    handle =
        FileOps.Open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (handle < 0 && errno == EINTR) CheckTerminationSignal();
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    const int error = errno;
    if (error == ENXIO) {
      NoteReason(path, "nothing reads from it");
      return PrinterTimeOut;
    }
    NoteReason(path, std::strerror(error));
    Printers.PendingError = CodeOfOpenError(error);
    return StatusFailed;
  }
  state.Handle = handle;
  return StatusReady;
}

void ClosePort(uint16_t port) {
  PrinterPortState& state = Printers.Ports[port];
  if (state.Handle >= 0) FileOps.Close(state.Handle);
  state.Handle = -1;
  state.FailedStatus = 0;
}

enum class WriteOutcome { Written, TimedOut, Failed };

// Waits until handle takes a byte, for at most milliseconds; a signal that
// ends the program and the window's events are seen while it waits.
void WaitWritable(int handle, int milliseconds) {
  struct pollfd wanted = {handle, POLLOUT, 0};
  int ready = FileOps.Poll(&wanted, 1, std::min(milliseconds, Display().EventGapMs));
  if (ready < 0 && errno == EINTR) CheckTerminationSignal();
  Display().Pump();
}

// Writes one byte, waiting at most the port's time-out for room.
WriteOutcome WriteWithin(int handle, uint8_t byte) {
  const uint64_t deadline = MonotonicMilliseconds() + uint64_t(Printers.TimeOutMs);
  for (;;) {
    int64_t put = FileOps.Write(handle, &byte, 1);
    if (put == 1) return WriteOutcome::Written;
    if (put < 0 && errno == EINTR) {
      CheckTerminationSignal();
      continue;
    }
    if (put >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return WriteOutcome::Failed;
    uint64_t now = MonotonicMilliseconds();
    if (now >= deadline) return WriteOutcome::TimedOut;
    WaitWritable(handle, int(deadline - now));
  }
}

void NoteOffLine(uint16_t port) { NoteReason(PortPath(port), "off-line (GLOBRIX_PRINTER_FAIL_AFTER)"); }

uint8_t PrintByte(uint16_t port, uint8_t byte) {
  PrinterPortState& state = Printers.Ports[port];
  if (Faulted()) {
    NoteOffLine(port);
    return StatusFailed;
  }
  uint8_t status = EnsureOpen(port);
  if (status != StatusReady) return status;
  switch (WriteWithin(state.Handle, byte)) {
    case WriteOutcome::Written: break;
    case WriteOutcome::TimedOut:
      NoteReason(PortPath(port), "took no byte within the time-out");
      state.FailedStatus = PrinterTimeOut;
      return PrinterTimeOut;
    case WriteOutcome::Failed:
      NoteReason(PortPath(port), std::strerror(errno));
      // A broken pipe or a failed device is opened afresh when it is asked again.
      ClosePort(port);
      state.FailedStatus = PrinterIoError;
      Printers.PendingError = IoDiskWrite;
      return PrinterIoError;
  }
  if (Printers.FailAfter > 0) --Printers.FailAfter;
  return StatusReady;
}

uint8_t ReadStatus(uint16_t port) {
  PrinterPortState& state = Printers.Ports[port];
  if (Faulted()) {
    NoteOffLine(port);
    return StatusFailed;
  }
  if (state.FailedStatus != 0) {
    // One report per failed byte; asking again tries the device afresh.
    uint8_t failed = state.FailedStatus;
    state.FailedStatus = 0;
    return failed;
  }
  return EnsureOpen(port);
}

}  // namespace

uint8_t BiosPrinter(uint8_t function, uint8_t byte, uint16_t port) {
  ReadFaultPlan();
  if (port >= PrinterPortCount) {
    Printers.Reason = "LPT" + std::to_string(port + 1) + ": no such printer port";
    return StatusFailed;
  }
  switch (function) {
    case PrinterPrintByte: return PrintByte(port, byte);
    case PrinterInitialise: Printers.Ports[port].FailedStatus = 0; return ReadStatus(port);
    case PrinterStatus: return ReadStatus(port);
    default: return StatusFailed;
  }
}

void PrinterSync(uint16_t port) {
  if (port >= PrinterPortCount) return;
  const int handle = Printers.Ports[port].Handle;
  struct stat st;
  if (handle < 0 || ::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::fsync(handle) == 0) return;
  NoteReason(PortPath(port), std::strerror(errno));
  Printers.PendingError = IoDiskWrite;
}

const char* PrinterFailureReason() { return Printers.Reason.c_str(); }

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

void SetPrinterTimeOut(int milliseconds) { Printers.TimeOutMs = milliseconds < 0 ? 0 : milliseconds; }

void ResetPrinterPorts() {
  for (uint16_t port = 0; port < PrinterPortCount; ++port) {
    ClosePort(port);
    Printers.Ports[port].Override.clear();
  }
  Printers.FaultRead = true;
  Printers.FailAfter = -1;
  Printers.PendingError = IoOk;
  Printers.TimeOutMs = PrinterDefaultTimeOutMs;
  Printers.Reason.clear();
}
