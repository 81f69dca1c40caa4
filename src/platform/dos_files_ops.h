// The host file operations under the DOS file layer, the replaced output
// files and the printer ports, as a table of function pointers, so that a
// test can put a failing write, a full disk, an unreadable directory or a
// file that vanishes in their place without touching the layer above.
// Internal to src/platform and tests.
#pragma once

#include <cstddef>
#include <cstdint>

struct stat;
struct pollfd;

struct DosFileOps {
  int (*Open)(const char* path, int flags, int mode);                         // POSIX open
  int64_t (*Read)(int handle, void* buffer, size_t count);                    // POSIX read
  int64_t (*ReadAt)(int handle, void* buffer, size_t count, int64_t offset);  // POSIX pread
  int64_t (*Write)(int handle, const void* buffer, size_t count);             // POSIX write
  int64_t (*Seek)(int handle, int64_t offset, int whence);                    // POSIX lseek
  int (*Truncate)(int handle, int64_t length);                                // POSIX ftruncate
  int (*Close)(int handle);                                                   // POSIX close
  void* (*OpenDirectory)(const char* path);  // POSIX opendir, nullptr on failure
  // The next readdir name, nullptr at the end; *regular (when asked) says
  // whether the entry is a regular file by its type in the directory.
  const char* (*ReadDirectory)(void* directory, bool* regular);
  int (*CloseDirectory)(void* directory);                            // POSIX closedir
  int (*Stat)(const char* path, struct stat* info);                  // POSIX stat
  int (*LinkStat)(const char* path, struct stat* info);              // POSIX lstat
  int (*HandleStat)(int handle, struct stat* info);                  // POSIX fstat
  int (*Poll)(struct pollfd* handles, size_t count, int timeoutMs);  // POSIX poll
  int (*Rename)(const char* from, const char* to);                   // POSIX rename
  int (*Unlink)(const char* path);                                   // POSIX unlink
};

// The table in force; starts with the host's own operations.
extern DosFileOps FileOps;
// The host's own operations, to put back or to call from a wrapper.
extern const DosFileOps HostFileOps;

// The disk fills after bytes more bytes have been written (counted over the
// DOS files written from this call on; the printer ports and the screenshot
// do not write through them): a write that would pass the limit writes what
// fits and fails as a full disk does. -1 switches the fault off.
// GLOBRIX_FAULT_WRITE_AFTER=N in the environment sets it at start.
void SetWriteFaultAfter(int64_t bytes);

#include <string>
#include <string_view>

// A directory's names are kept only once it has stood unchanged this long
// (2000 ms normally), so that a change within one tick of the file system's
// clock is never missed. Tests shorten it.
void SetDirectorySettleTime(int64_t milliseconds);

// The host path of a DOS name (see dos_files.cpp); forCreate lets the last
// component be missing. Returns an IOResult code.
[[nodiscard]] int16_t ResolveDosName(std::string_view dosName, bool forCreate, std::string& hostPath);

// Names on a drive are walked part by part, as on a kernel without openat2
// (true), or resolved by the kernel beneath the drive (false, the default).
void SetBeneathByParts(bool byParts);
