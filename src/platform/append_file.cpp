// Files appended to line by line, with their failures said once.
#include "platform/append_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"

namespace {

void NoteFailure(AppendFile& file, const std::string& reason) {
  if (file.Failed) return;
  file.Failed = true;
  std::fprintf(stderr, "globrix: cannot write the %s %s: %s\n", file.What, file.Path.c_str(), reason.c_str());
  std::fflush(stderr);
}

}  // namespace

bool AppendFileOpen(AppendFile& file, const std::string& path, const char* what, std::string& error) {
  AppendFileClose(file);
  file.Path = path;
  file.What = what;
  file.Failed = false;
  // Without waiting, at the open and at every write: a FIFO that no one
  // reads fails at once (ENXIO), and one whose reader stops reading meets
  // the time-out of WriteAllBytes instead of holding the run.
  int handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (handle < 0) {
    error = errno == ENXIO ? "nothing reads from it" : std::strerror(errno);
    return false;
  }
  file.Handle = handle;
  return true;
}

void AppendFileWrite(AppendFile& file, std::string_view a, std::string_view b, std::string_view c,
                     std::string_view d) {
  // A signal that ends the run while a write waits for the reader runs the
  // exit from inside it: the exit's own lines would land inside that line,
  // or wait out the time-out once more, so they are left out.
  if (file.Handle < 0 || file.Failed || file.Writing) return;
  // One write for the whole line, so that a reader never sees half of one
  // where a whole one fits.
  std::string line;
  line.reserve(a.size() + b.size() + c.size() + d.size());
  for (std::string_view piece : {a, b, c, d}) line += piece;
  std::string reason;
  file.Writing = true;
  const bool written = WriteAllBytes(file.Handle, line.data(), line.size(), reason);
  file.Writing = false;
  if (!written) NoteFailure(file, reason);
}

void AppendFileClose(AppendFile& file) {
  if (file.Handle < 0) return;
  if (::close(file.Handle) != 0) NoteFailure(file, std::strerror(errno));
  file.Handle = -1;
}
