// Output files written whole: through a temporary name and a rename for a
// regular file, in place for anything else.
#include "platform/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/dos_files_ops.h"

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

// Writes all bytes, through the file operations table.
bool WriteAll(int handle, const void* data, size_t size, std::string& error) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    int64_t wrote = FileOps.Write(handle, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = Reason(wrote < 0 ? errno : EIO);
      return false;
    }
    done += size_t(wrote);
  }
  return true;
}

// A device or a FIFO: opened without waiting for a reader, written as it is.
bool WriteInPlace(const std::string& target, const void* data, size_t size, std::string& error) {
  int handle = FileOps.Open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (handle < 0) {
    error = Reason(errno);
    return false;
  }
  int flags = fcntl(handle, F_GETFL);
  if (flags >= 0) fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
  bool ok = WriteAll(handle, data, size, error);
  if (FileOps.Close(handle) != 0 && ok) {
    error = Reason(errno);
    ok = false;
  }
  return ok;
}

// A new name beside target: NAME.partPID-N, made with O_EXCL.
int CreateTemporary(const std::string& target, std::string& temporary, std::string& error) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + ".part" + std::to_string(getpid()) + "-" +
                std::to_string(unsigned(std::time(nullptr)) ^ ++counter);
    int handle = FileOps.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0 || errno != EEXIST) {
      if (handle < 0) error = Reason(errno);
      return handle;
    }
  }
  error = Reason(EEXIST);
  return -1;
}

bool WriteThroughTemporary(const std::string& target, const struct stat* old, const void* data, size_t size,
                           std::string& error) {
  std::string temporary;
  int handle = CreateTemporary(target, temporary, error);
  if (handle < 0) return false;
  bool ok = WriteAll(handle, data, size, error);
  // The new file takes the place of the old one with its permissions and,
  // where allowed, its owner.
  if (ok && old != nullptr) {
    // Where the owner cannot be kept (not root), the file is the writer's.
    if (fchown(handle, old->st_uid, old->st_gid) != 0) errno = 0;
    if (fchmod(handle, old->st_mode & 07777) != 0) {
      error = Reason(errno);
      ok = false;
    }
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
  return WriteThroughTemporary(target, &info, data, size, error);
}
