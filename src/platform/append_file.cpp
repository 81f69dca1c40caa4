// Files appended to line by line, with their failures said once.
#include "platform/append_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

void NoteFailure(AppendFile& file, int error) {
  if (file.Failed) return;
  file.Failed = true;
  std::fprintf(stderr, "globrix: cannot write the %s %s: %s\n", file.What, file.Path.c_str(),
               std::strerror(error != 0 ? error : EIO));
  std::fflush(stderr);
}

}  // namespace

bool AppendFileOpen(AppendFile& file, const std::string& path, const char* what, std::string& error) {
  AppendFileClose(file);
  file.Path = path;
  file.What = what;
  file.Failed = false;
  // Without waiting: a FIFO that no one reads fails at once (ENXIO).
  int handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (handle < 0) {
    error = errno == ENXIO ? "nothing reads from it" : std::strerror(errno);
    return false;
  }
  int flags = ::fcntl(handle, F_GETFL);
  if (flags >= 0) ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
  file.File = ::fdopen(handle, "ab");
  if (file.File == nullptr) {
    error = std::strerror(errno);
    ::close(handle);
    return false;
  }
  return true;
}

void AppendFileWrite(AppendFile& file, std::string_view a, std::string_view b, std::string_view c,
                     std::string_view d) {
  if (file.File == nullptr || file.Failed) return;
  errno = 0;
  bool ok = true;
  for (std::string_view piece : {a, b, c, d})
    if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), file.File) != piece.size()) ok = false;
  if (std::fflush(file.File) != 0) ok = false;
  if (!ok) NoteFailure(file, errno);
}

void AppendFileClose(AppendFile& file) {
  if (file.File == nullptr) return;
  errno = 0;
  if (std::fclose(file.File) != 0) NoteFailure(file, errno);
  file.File = nullptr;
}
