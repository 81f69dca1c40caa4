// Output files written whole: through a temporary name and a rename for a
// regular file, in place for anything else.
#include "platform/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/dos_files_ops.h"
#include "platform/keyboard_internal.h"

namespace {

constexpr int MaxLinkHops = 40;  // as the kernel's own limit on a path

std::string Directory(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Reason(int error) { return std::strerror(error); }

// Follows symbolic links from path to the name that is really written; a
// link to a name that does not exist yet ends there, and the file is made.
bool FollowLinks(const std::string& path, std::string& target, std::string& error) {
  target = path;
  for (int hop = 0; hop <= MaxLinkHops; ++hop) {
    struct stat info {};
    if (FileOps.LinkStat(target.c_str(), &info) != 0) {
      if (errno == ENOENT) return true;
      error = Reason(errno);
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    char link[4096];
    ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
    if (length < 0) {
      error = Reason(errno);
      return false;
    }
    std::string to(link, size_t(length));
    target = to[0] == '/' ? to : Directory(target) + "/" + to;
  }
  error = Reason(ELOOP);
  return false;
}

// How long a device or a FIFO may take nothing before the write gives up,
// as a printer port's time-out.
constexpr int InPlaceTimeOutMs = 10000;
constexpr int WaitSliceMs = 100;  // a termination signal is seen within this

// Waits until handle takes bytes again or the time-out has passed since it
// last did; a termination signal ends the run here. False on the time-out.
bool WaitTaken(int handle, uint64_t since) {
  for (;;) {
    CheckTerminationSignal();
    const uint64_t now = MonotonicMilliseconds();
    if (now - since >= uint64_t(InPlaceTimeOutMs)) return false;
    struct pollfd wanted = {handle, POLLOUT, 0};
    const int ready = FileOps.Poll(&wanted, 1, std::min(WaitSliceMs, Display().EventGapMs));
    Display().Pump();
    if (ready > 0) return true;
  }
}

}  // namespace

bool WriteAllBytes(int handle, const void* data, size_t size, std::string& error) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  uint64_t lastTaken = MonotonicMilliseconds();
  while (done < size) {
    int64_t wrote = FileOps.Write(handle, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) {
      CheckTerminationSignal();
      continue;
    }
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitTaken(handle, lastTaken)) continue;
      error = "nothing was taken for " + std::to_string(InPlaceTimeOutMs / 1000) + " seconds";
      return false;
    }
    if (wrote <= 0) {
      error = Reason(wrote < 0 ? errno : EIO);
      return false;
    }
    done += size_t(wrote);
    lastTaken = MonotonicMilliseconds();
  }
  return true;
}

namespace {

// A device or a FIFO: opened and written without blocking, so that a reader
// that stops reading meets the time-out and a signal ends the run.
bool WriteInPlace(const std::string& target, const void* data, size_t size, std::string& error) {
  int handle = FileOps.Open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (handle < 0) {
    error = Reason(errno);
    return false;
  }
  bool ok = WriteAllBytes(handle, data, size, error);
  if (FileOps.Close(handle) != 0 && ok) {
    error = Reason(errno);
    ok = false;
  }
  return ok;
}

// A new name beside target: NAME.partPID-N, made with O_EXCL, with the mode
// the file will have before any byte is in it.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary, std::string& error) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + ".part" + std::to_string(getpid()) + "-" +
                std::to_string(unsigned(std::time(nullptr)) ^ ++counter);
    int handle = FileOps.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, int(mode & 0600));
    if (handle < 0 && errno == EEXIST) continue;
    if (handle < 0) error = Reason(errno);
    return handle;
  }
  error = Reason(EEXIST);
  return -1;
}

// Gives a new file the owner (where allowed) and the permissions of the one
// it replaces; a new name gets what the umask leaves of 0666.
bool TakeOverPermissions(int handle, const struct stat* old, std::string& error) {
  mode_t mode = 0;
  if (old != nullptr) {
    // Where the owner cannot be kept (not root), the file is the writer's.
    if (fchown(handle, old->st_uid, old->st_gid) != 0) errno = 0;
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(handle, mode) == 0) return true;
  error = Reason(errno);
  return false;
}

// Makes the rename of a file into dir last through a power loss.
void SyncDirectory(const std::string& dir) {
  int handle = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

bool WriteThroughTemporary(const std::string& target, const struct stat* old, const void* data, size_t size,
                           std::string& error) {
  std::string temporary;
  int handle = CreateTemporary(target, old != nullptr ? old->st_mode : 0600, temporary, error);
  if (handle < 0) return false;
  bool ok = TakeOverPermissions(handle, old, error) && WriteAllBytes(handle, data, size, error);
  // The bytes are on the disk before the name points at them.
  if (ok && ::fsync(handle) != 0) {
    error = Reason(errno);
    ok = false;
  }
  if (FileOps.Close(handle) != 0 && ok) {
    error = Reason(errno);
    ok = false;
  }
  if (ok && FileOps.Rename(temporary.c_str(), target.c_str()) != 0) {
    error = Reason(errno);
    ok = false;
  }
  if (!ok) FileOps.Unlink(temporary.c_str());
  if (ok) SyncDirectory(Directory(target));
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string& error) {
  error.clear();
  if (path.empty()) {
    error = Reason(ENOENT);
    return false;
  }
  std::string target;
  if (!FollowLinks(path, target, error)) return false;
  struct stat info {};
  if (FileOps.Stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = Reason(errno);
      return false;
    }
    return WriteThroughTemporary(target, nullptr, data, size, error);
  }
  if (S_ISDIR(info.st_mode)) {
    error = Reason(EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode)) return WriteInPlace(target, data, size, error);
  // Only a file the writer may write is replaced, as an open for writing would.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    error = Reason(errno);
    return false;
  }
  return WriteThroughTemporary(target, &info, data, size, error);
}

std::string MoveToFreeName(const std::string& temporary, const std::function<std::string(int)>& name,
                           int last, std::string& error) {
  error.clear();
  bool hardLinks = true;
  for (int n = 1; n <= last; ++n) {
    std::string candidate = name(n);
    if (hardLinks) {
      if (link(temporary.c_str(), candidate.c_str()) == 0) {
        unlink(temporary.c_str());
        return candidate;
      }
      if (errno == EEXIST) continue;
      if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
        error = Reason(errno);
        break;
      }
      hardLinks = false;  // not on this file system: claim the name by making it
    }
    int claim = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (claim < 0) {
      if (errno == EEXIST) continue;
      error = Reason(errno);
      break;
    }
    close(claim);
    if (rename(temporary.c_str(), candidate.c_str()) == 0) return candidate;
    error = Reason(errno);
    unlink(candidate.c_str());
    break;
  }
  if (error.empty()) error = "every name is taken";
  unlink(temporary.c_str());
  return std::string();
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
