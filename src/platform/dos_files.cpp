// DOS files over the host file system.
//
// Names: "\" and "/" both separate components; each component is matched
// case-insensitively against the host directory (an exact match wins, then
// the first match in name order); a name that does not exist yet keeps its
// last component as given. The exact name is tried on the host first; a
// directory's names, when they are needed, are read once and kept while the
// directory stays unchanged. "X:" is looked up in --drive; a leading separator
// without a drive starts at the host's root.
//
// Directory search sees a host entry under its name in upper case, an 8.3
// name or a longer one that a command can give to the opener (printable, no
// blanks); any dot of a long name may start its extension. A host name
// beginning with "." is a hidden file whose DOS name is the rest of the
// name ("." and ".." themselves are not reported). A file the owner may not
// write is read-only; every regular file carries the archive bit. Results
// come in name order, since host directory order means nothing.
#include "platform/dos_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
// The browser's file system has no openat2: names are walked part by part.
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define GLOBRIX_HAS_OPENAT2 1
#else
#define GLOBRIX_HAS_OPENAT2 0
#endif
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dos_files_ops.h"
#include "platform/installed_data.h"
#include "platform/keyboard_internal.h"
#include "platform/options.h"
#include "platform/runtime.h"

namespace {

int HostOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
int64_t HostRead(int handle, void* buffer, size_t count) { return ::read(handle, buffer, count); }
int64_t HostReadAt(int handle, void* buffer, size_t count, int64_t offset) {
  return ::pread(handle, buffer, count, off_t(offset));
}
int64_t HostWrite(int handle, const void* buffer, size_t count) { return ::write(handle, buffer, count); }
int64_t HostSeek(int handle, int64_t offset, int whence) { return ::lseek(handle, off_t(offset), whence); }
int HostTruncate(int handle, int64_t length) { return ::ftruncate(handle, off_t(length)); }
int HostClose(int handle) { return ::close(handle); }
void* HostOpenDirectory(const char* path) { return ::opendir(path); }
const char* HostReadDirectory(void* directory, bool* regular) {
  const struct dirent* entry = ::readdir(static_cast<DIR*>(directory));
  if (regular != nullptr) *regular = entry != nullptr && entry->d_type == DT_REG;
  return entry != nullptr ? entry->d_name : nullptr;
}
int HostCloseDirectory(void* directory) { return ::closedir(static_cast<DIR*>(directory)); }
int HostStat(const char* path, struct stat* info) {
#if defined(AT_EMPTY_PATH) && !defined(__EMSCRIPTEN__)
  // The current directory without a walk of its name.
  if (path[0] == '.' && path[1] == '\0') return ::fstatat(AT_FDCWD, "", info, AT_EMPTY_PATH);
#endif
  return ::stat(path, info);
}
int HostLinkStat(const char* path, struct stat* info) { return ::lstat(path, info); }
int HostHandleStat(int handle, struct stat* info) { return ::fstat(handle, info); }
int HostPoll(struct pollfd* handles, size_t count, int timeoutMs) {
  return ::poll(handles, nfds_t(count), timeoutMs);
}
int HostRename(const char* from, const char* to) { return ::rename(from, to); }
int HostUnlink(const char* path) { return ::unlink(path); }

struct WriteFault {
  int64_t Left = -1;  // bytes the disk still takes, -1 when no fault is planned
};

WriteFault Fault;

// Why the last open that found its file was refused, or the last write
// failed: for the copy of an error on standard error. Empty for none.
struct FailureNote {
  char Reason[96] = "";
};

FailureNote Failure;

void NoteFailure(const char* reason) {
  std::snprintf(Failure.Reason, sizeof Failure.Reason, "%s", reason);
  // strerror's sentence case reads oddly inside a message.
  if (Failure.Reason[0] >= 'A' && Failure.Reason[0] <= 'Z')
    Failure.Reason[0] = char(Failure.Reason[0] - 'A' + 'a');
}

// A file that is there but cannot be opened; a missing one is no failure.
void NoteOpenFailure(int error) {
  if (error == ENOENT || error == ENOTDIR) return;
  NoteFailure(std::strerror(error));
}

// Writes through the table, within the planned disk space.
int64_t LimitedWrite(int handle, const void* buffer, size_t count) {
  if (Fault.Left < 0) return FileOps.Write(handle, buffer, count);
  if (Fault.Left == 0) {
    errno = ENOSPC;
    return -1;
  }
  size_t room = size_t(Fault.Left) < count ? size_t(Fault.Left) : count;
  int64_t written = FileOps.Write(handle, buffer, room);
  if (written > 0) Fault.Left -= written;
  return written;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string JoinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// Host names in dir, sorted, without "." and "..".
std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  void* d = FileOps.OpenDirectory(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (const char* entry = FileOps.ReadDirectory(d, nullptr)) {
    std::string name = entry;
    if (name != "." && name != "..") names.push_back(name);
  }
  FileOps.CloseDirectory(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The DOS name under which a host entry appears: the name itself, or for a
// hidden host name (".name") the part after the dot.
std::string_view DosPart(std::string_view hostName) {
  if (hostName.size() > 1 && hostName[0] == '.') return hostName.substr(1);
  return hostName;
}

// A directory's names by their upper-case form: the first of each in name
// order, for plain and for hidden (".name") entries. The names sit in one
// string and two open-addressed tables point into it, so that reading a
// crowded directory costs no allocation per name.
struct NameTable {
  std::vector<uint32_t> Slots;  // 1 + offset in Names of the first name of a key; 0 free
  std::vector<bool> Shared;     // the slot's key has more than one name
  uint32_t Mask = 0;            // Slots.size() - 1
};

struct DirectoryIndex {
  std::string Dir;   // as the lookup names it
  dev_t Device = 0;  // what it was when read
  ino_t Inode = 0;
  struct timespec Modified = {};
  struct timespec Changed = {};
  uint64_t Used = 0;  // for replacing the oldest; 0 while unused
  uint64_t Held = 0;  // the hold in which it was last found unchanged (HoldDirectoryNames)
  uint64_t Owed = 0;  // the hold that used it without a look, owing one at its release
  std::string Names;  // every host name, each ended by a NUL and followed by its kind
  NameTable Plain;    // keyed by the whole name
  NameTable Hidden;   // keyed by the DOS part of ".name"
};

constexpr int KeptDirectories = 8;
// A directory changed this recently may change again within the same tick of
// the file system's clock, unseen by its times: its names are not kept.
constexpr int64_t SettledNs = 2'000'000'000;

struct LookupState {
  DirectoryIndex Kept[KeptDirectories];  // indexes of unchanged directories
  uint64_t Clock = 0;                    // counts lookups
  int64_t SettleNs = SettledNs;          // how long a directory must stand unchanged
  uint64_t Hold = 0;                     // the current hold, 0 when none
  uint64_t Holds = 0;                    // counts holds
  bool LookLater = false;                // the hold looks at its directories at its release
  bool OwedLost = false;                 // an index owing a look was read anew in this hold
};

// After a name's NUL in DirectoryIndex::Names: what the directory said the entry is.
constexpr char RegularEntry = 'R', OtherEntry = '-';

LookupState Lookups;

uint32_t UpperHash(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : name) hash = (hash ^ uint8_t(Upper(c))) * 16777619u;
  return hash;
}

bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string_view NameAt(const std::string& names, uint32_t offset) {
  return std::string_view(names.c_str() + offset);
}

// Whether the directory gave the name held in names as a regular file.
bool IsRegularEntry(std::string_view held) { return held.data()[held.size() + 1] == RegularEntry; }

// The key of a name in a table: the name, or for Hidden its DOS part.
std::string_view KeyOf(std::string_view name, bool hidden) { return hidden ? DosPart(name) : name; }

void Insert(NameTable& table, const std::string& names, uint32_t offset, bool hidden) {
  const std::string_view name = NameAt(names, offset), key = KeyOf(name, hidden);
  for (uint32_t i = UpperHash(key) & table.Mask;; i = (i + 1) & table.Mask) {
    uint32_t& slot = table.Slots[i];
    if (slot == 0) {
      slot = offset + 1;
      return;
    }
    const std::string_view held = NameAt(names, slot - 1);
    if (SameUpper(KeyOf(held, hidden), key)) {
      if (name < held) slot = offset + 1;  // the first in name order stays
      table.Shared[i] = true;
      return;
    }
  }
}

void Fill(NameTable& table, const std::string& names, const std::vector<uint32_t>& offsets, bool hidden) {
  uint32_t size = 16;
  while (size < 2 * offsets.size()) size *= 2;
  table.Slots.assign(size, 0);
  table.Shared.assign(size, false);
  table.Mask = size - 1;
  for (uint32_t offset : offsets) Insert(table, names, offset, hidden);
}

// The first name in name order whose key equals component, ignoring case,
// in place in names (empty when none); shared tells whether other names have
// that key too. hash is UpperHash(component).
std::string_view Find(const NameTable& table, const std::string& names, std::string_view component,
                      uint32_t hash, bool hidden, bool& shared) {
  shared = false;
  if (table.Slots.empty()) return std::string_view();
  for (uint32_t i = hash & table.Mask;; i = (i + 1) & table.Mask) {
    const uint32_t slot = table.Slots[i];
    if (slot == 0) return std::string_view();
    const std::string_view held = NameAt(names, slot - 1);
    if (SameUpper(KeyOf(held, hidden), component)) {
      shared = table.Shared[i];
      return held;
    }
  }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// One pass over the host directory; no sorting is needed for the first of each.
// sizeHint, the directory's own size in bytes, is about what its names take.
// False when the directory could not be read: the index is then empty.
bool BuildIndex(const std::string& dir, off_t sizeHint, DirectoryIndex& index) {
  index.Names.clear();
  index.Names.reserve(size_t(std::clamp<off_t>(sizeHint, 4096, 64 << 20)));
  std::vector<uint32_t> plain, hidden;
  plain.reserve(size_t(std::clamp<off_t>(sizeHint / 24, 64, 1 << 22)));
  void* d = FileOps.OpenDirectory(dir.empty() ? "." : dir.c_str());
  if (d != nullptr) {
    bool regular = false;
    while (const char* entry = FileOps.ReadDirectory(d, &regular)) {
      const std::string_view name = entry;
      if (name == "." || name == "..") continue;
      const uint32_t offset = uint32_t(index.Names.size());
      index.Names.append(name);
      index.Names.push_back('\0');
      index.Names.push_back(regular ? RegularEntry : OtherEntry);
      plain.push_back(offset);
      if (name[0] == '.' && name.size() > 1) hidden.push_back(offset);
    }
    FileOps.CloseDirectory(d);
  }
  Fill(index.Plain, index.Names, plain, false);
  Fill(index.Hidden, index.Names, hidden, true);
  return d != nullptr;
}

// What a look at a directory found, for deciding whether its kept names hold.
struct DirectoryLook {
  bool Known = false;  // the directory could be looked at
  struct stat Status;  // when Known
};

bool StillAsKept(const DirectoryIndex& kept, const struct stat& st) {
  return kept.Device == st.st_dev && kept.Inode == st.st_ino && SameTime(kept.Modified, st.st_mtim) &&
         SameTime(kept.Changed, st.st_ctim);
}

// The kept index of dir while it holds: found unchanged during the current
// hold, or taken at once by a hold that looks later (no look at the host),
// or unchanged now (one look, into look).
DirectoryIndex* KeptIndexOf(const std::string& dir, DirectoryLook& look) {
  ++Lookups.Clock;
  if (Lookups.Hold != 0)
    for (DirectoryIndex& kept : Lookups.Kept)
      if (kept.Used != 0 && kept.Dir == dir && (kept.Held == Lookups.Hold || Lookups.LookLater)) {
        if (kept.Held != Lookups.Hold) kept.Owed = Lookups.Hold;
        kept.Held = Lookups.Hold;
        kept.Used = Lookups.Clock;
        return &kept;
      }
  const struct stat& st = look.Status;
  look.Known = FileOps.Stat(dir.empty() ? "." : dir.c_str(), &look.Status) == 0;
  for (DirectoryIndex& kept : Lookups.Kept) {
    if (kept.Used == 0 || kept.Dir != dir) continue;
    if (look.Known && StillAsKept(kept, st)) {
      kept.Used = Lookups.Clock;
      kept.Held = Lookups.Hold;
      return &kept;
    }
  }
  return nullptr;
}

// Reads dir's names into its stale slot or the one used longest ago, or into
// scratch while the directory has not settled; look is what KeptIndexOf found.
const DirectoryIndex& ReadIndex(const std::string& dir, const DirectoryLook& look, DirectoryIndex& scratch) {
  const struct stat& st = look.Status;
  DirectoryIndex* slot = &Lookups.Kept[0];
  for (DirectoryIndex& kept : Lookups.Kept) {
    if (kept.Used != 0 && kept.Dir == dir) {
      slot = &kept;
      break;
    }
    if (kept.Used < slot->Used) slot = &kept;
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const bool settled = look.Known && Nanoseconds(now) - Nanoseconds(st.st_mtim) > Lookups.SettleNs &&
                       Nanoseconds(now) - Nanoseconds(st.st_ctim) > Lookups.SettleNs;
  DirectoryIndex& index = settled ? *slot : scratch;
  // Names this hold used from the slot have lost their look at the release.
  if (Lookups.Hold != 0 && index.Owed == Lookups.Hold) Lookups.OwedLost = true;
  index.Owed = 0;
  // A directory that could not be read is read again next time: the
  // failure may pass (a handle freed, a permission given back).
  const bool kept = BuildIndex(dir, look.Known ? st.st_size : 0, index) && settled;
  index.Dir = kept ? dir : std::string();
  index.Used = kept ? Lookups.Clock : 0;
  index.Held = kept ? Lookups.Hold : 0;
  if (kept) {
    index.Device = st.st_dev;
    index.Inode = st.st_ino;
    index.Modified = st.st_mtim;
    index.Changed = st.st_ctim;
  }
  return index;
}

// An entry of exactly this name, whatever it is (a dangling link counts).
bool HostEntryExists(const std::string& dir, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return false;  // no host name holds one
  struct stat st;
  return FileOps.LinkStat(JoinPath(dir, name).c_str(), &st) == 0;
}

// Finds the host entry of dir that component names; empty when none does.
// An entry of exactly that name comes first. A kept index answers alone (it
// holds every name) unless it has several names of that key: only then is
// the exact name looked for on the host. regular, when asked, says that the
// entry is a regular file by a kept index that owes its look at the release
// of the hold: the look, coming after any open of the entry, proves that the
// name still led to the entry the directory described.
std::string MatchComponent(const std::string& dir, std::string_view component, bool* regular = nullptr) {
  if (regular != nullptr) *regular = false;
  DirectoryLook look;
  const DirectoryIndex* kept = KeptIndexOf(dir, look);
  if (kept == nullptr && HostEntryExists(dir, component)) return std::string(component);
  std::optional<DirectoryIndex> scratch;  // made only for a directory whose names are not kept
  const DirectoryIndex& index = kept ? *kept : ReadIndex(dir, look, scratch.emplace());
  bool shared = false;
  const uint32_t hash = UpperHash(component);
  std::string_view found = Find(index.Plain, index.Names, component, hash, false, shared);
  if (found.empty()) found = Find(index.Hidden, index.Names, component, hash, true, shared);
  if (kept != nullptr && shared && found != component && HostEntryExists(dir, component))
    return std::string(component);
  if (regular != nullptr && kept != nullptr && Lookups.Hold != 0 && kept->Owed == Lookups.Hold &&
      !found.empty())
    *regular = IsRegularEntry(found);
  return std::string(found);
}

bool IsHostDirectory(const std::string& path) {
  struct stat st;
  return FileOps.Stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// --- Names beneath a drive ------------------------------------------------------
//
// A drive is a root: no name on it, through a symbolic link or "..", reaches
// a file outside its directory. The kernel resolves beneath the drive where
// it can (openat2 with RESOLVE_BENEATH); without it the name is walked part
// by part, each link read and followed by hand, refusing one that climbs out.

constexpr int MaxLinkHops = 40;  // as the kernel's own limit on a path

bool WalkByParts = false;  // set by tests, and once openat2 proves missing

void CloseKeepingErrno(int handle) {
  const int saved = errno;
  ::close(handle);
  errno = saved;
}

std::vector<std::string> SplitParts(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Opens relative beneath the directory rootHandle, part by part, with flags
// for the last part; a link is followed only while it stays beneath.
int OpenPartByPart(int rootHandle, std::string_view relative, int flags, int mode) {
  std::vector<std::string> pending = SplitParts(relative);
  std::reverse(pending.begin(), pending.end());  // next part at the back
  std::vector<int> dirs{::fcntl(rootHandle, F_DUPFD_CLOEXEC, 0)};
  if (dirs[0] < 0) return -1;
  auto release = [&dirs]() {
    for (int handle : dirs) CloseKeepingErrno(handle);
  };
  int hops = 0;
  while (!pending.empty()) {
    const std::string part = pending.back();
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      // The stack is the real chain of directories, so this is the real
      // parent; a link that climbs above the drive leads out of it.
      if (dirs.size() == 1) {
        release();
        errno = EXDEV;
        return -1;
      }
      ::close(dirs.back());
      dirs.pop_back();
      continue;
    }
    struct stat st;
    if (::fstatat(dirs.back(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t length = ::readlinkat(dirs.back(), part.c_str(), target, sizeof target);
      if (length < 0 || size_t(length) >= sizeof target || ++hops > MaxLinkHops || target[0] == '/') {
        if (length >= 0) errno = target[0] == '/' ? EXDEV : ELOOP;
        release();
        return -1;
      }
      std::vector<std::string> more = SplitParts(std::string_view(target, size_t(length)));
      pending.insert(pending.end(), more.rbegin(), more.rend());
      continue;
    }
    const bool last = pending.empty();
    const int handle =
        last ? ::openat(dirs.back(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
             : ::openat(dirs.back(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0 || last) {
      release();
      return handle;
    }
    dirs.push_back(handle);
  }
  // The name ends in a directory ("", ".", "SUB/.."): that directory itself.
  const int handle = ::openat(dirs.back(), ".", flags | O_CLOEXEC, mode);
  release();
  return handle;
}

// Opens relative (flags as for open) beneath the directory root; -1 with
// errno EXDEV when it would lead outside.
int OpenBeneath(const std::string& root, std::string_view relative, int flags) {
  const int rootHandle = ::open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootHandle < 0) return -1;
  const std::string name = relative.empty() ? std::string(".") : std::string(relative);
  int handle = -1;
  if (!GLOBRIX_HAS_OPENAT2) WalkByParts = true;
#if GLOBRIX_HAS_OPENAT2
  if (!WalkByParts) {
    struct open_how how {};
    how.flags = uint64_t(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    handle = int(::syscall(SYS_openat2, rootHandle, name.c_str(), &how, sizeof how));
    // A kernel without openat2, or a sandbox that refuses it (EPERM).
    if (handle < 0 && (errno == ENOSYS || errno == EPERM)) WalkByParts = true;
  }
#endif
  if (WalkByParts) handle = OpenPartByPart(rootHandle, name, flags, 0);
  CloseKeepingErrno(rootHandle);
  return handle;
}

// Whether relative names something beneath root (a missing last part counts
// when missingIsFine); errno says why not.
bool StaysBeneath(const std::string& root, std::string_view relative, bool missingIsFine) {
  const int handle = OpenBeneath(root, relative, O_PATH);
  if (handle < 0) return missingIsFine && errno == ENOENT;
  ::close(handle);
  return true;
}

// Whether the open handle is the file that relative names beneath root.
bool IsTheFileBeneath(int handle, const std::string& root, std::string_view relative) {
  const int beneath = OpenBeneath(root, relative, O_PATH);
  if (beneath < 0) return false;
  struct stat opened, found;
  const bool same = FileOps.HandleStat(handle, &opened) == 0 && FileOps.HandleStat(beneath, &found) == 0 &&
                    opened.st_dev == found.st_dev && opened.st_ino == found.st_ino;
  ::close(beneath);
  return same;
}

// The part of path, a name under root, below root.
std::string_view BelowRoot(std::string_view path, std::string_view root) {
  path.remove_prefix(std::min(root.size(), path.size()));
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

// Where a resolved name lies: its drive's directory and the part below it,
// or no drive (Root empty and OnDrive false) for the current directory and
// the host's root.
struct NamePlace {
  bool OnDrive = false;
  std::string Root;      // the drive's directory
  std::string Relative;  // below Root, "/"-separated
};

// Splits off a drive prefix and finds where the path starts on the host.
int16_t PathBase(std::string_view& name, std::string& base) {
  if (name.size() >= 2 && name[1] == ':') {
    const char* dir = DrivePath(name[0]);
    if (!dir) return IoPathNotFound;
    base = dir;
    name.remove_prefix(2);
    while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
    return IoOk;
  }
  if (!name.empty() && IsSeparator(name.front())) {
    base.assign(1, '/');  // not = "/": GCC 12 warns falsely of overlap (-Wrestrict)
    while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
    return IoOk;
  }
  base.clear();
  return IoOk;
}

// Resolves the directory components of a name; leaves the last component in
// last. The result is the host directory ("" for the current one); place
// says where it lies when the name is on a drive.
int16_t ResolveDirectory(std::string_view name, std::string& dir, std::string_view& last,
                         NamePlace* place = nullptr) {
  // A drive is a root, as on DOS: ".." at its top stays there, and ".."
  // below it goes back one name, whatever link led down.
  const bool onDrive = name.size() >= 2 && name[1] == ':';
  if (!onDrive && std::none_of(name.begin(), name.end(), IsSeparator)) {  // a bare name: here
    dir.clear();
    last = name;
    if (place != nullptr) *place = NamePlace();
    return IoOk;
  }
  std::vector<size_t> ups;  // dir's length before each component below the drive's top
  int16_t code = PathBase(name, dir);
  if (code != IoOk) return code;
  const std::string root = dir;
  for (;;) {
    size_t sep = 0;
    while (sep < name.size() && !IsSeparator(name[sep])) ++sep;
    if (sep == name.size()) {
      last = name;
      break;
    }
    std::string_view component = name.substr(0, sep);
    name.remove_prefix(sep + 1);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!onDrive) {
        dir = JoinPath(dir, "..");
      } else if (!ups.empty()) {
        dir.resize(ups.back());
        ups.pop_back();
      }
      continue;
    }
    std::string host = MatchComponent(dir, component);
    if (host.empty() || !IsHostDirectory(JoinPath(dir, host))) return IoPathNotFound;
    ups.push_back(dir.size());
    dir = JoinPath(dir, host);
    if (onDrive && !StaysBeneath(root, BelowRoot(dir, root), false)) return IoPathNotFound;
  }
  if (place != nullptr) {
    place->OnDrive = onDrive;
    place->Root = onDrive ? root : std::string();
    place->Relative = onDrive ? std::string(BelowRoot(dir, root)) : std::string();
  }
  return IoOk;
}

int16_t CodeOfErrno(int error, int16_t otherwise) {
  switch (error) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR: return IoPathNotFound;
    case EMFILE:
    case ENFILE: return IoTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return IoAccessDenied;
    case EBADF: return IoInvalidHandle;
    case EEXIST: return IoFileExists;
    default: return otherwise;
  }
}

}  // namespace

const DosFileOps HostFileOps = {
    .Open = HostOpen,
    .Read = HostRead,
    .ReadAt = HostReadAt,
    .Write = HostWrite,
    .Seek = HostSeek,
    .Truncate = HostTruncate,
    .Close = HostClose,
    .OpenDirectory = HostOpenDirectory,
    .ReadDirectory = HostReadDirectory,
    .CloseDirectory = HostCloseDirectory,
    .Stat = HostStat,
    .LinkStat = HostLinkStat,
    .HandleStat = HostHandleStat,
    .Poll = HostPoll,
    .Rename = HostRename,
    .Unlink = HostUnlink,
};
DosFileOps FileOps = HostFileOps;

void HoldDirectoryNames(HoldLook look) {
  Lookups.Hold = ++Lookups.Holds;
  Lookups.LookLater = look == LookAtRelease;
  Lookups.OwedLost = false;
}

bool ReleaseDirectoryNames() {
  bool held = !Lookups.OwedLost;
  for (DirectoryIndex& kept : Lookups.Kept) {
    if (Lookups.Hold == 0 || kept.Owed != Lookups.Hold) continue;
    kept.Owed = 0;
    struct stat st;
    if (kept.Used != 0 && FileOps.Stat(kept.Dir.empty() ? "." : kept.Dir.c_str(), &st) == 0 &&
        StillAsKept(kept, st))
      continue;
    held = false;
    kept.Used = 0;  // read again by the next lookup
    kept.Dir.clear();
  }
  Lookups.Hold = 0;
  Lookups.LookLater = false;
  Lookups.OwedLost = false;
  return held;
}

void SetDirectorySettleTime(int64_t milliseconds) {
  Lookups.SettleNs = milliseconds < 0 ? SettledNs : milliseconds * 1'000'000;
}

const char* FileFailureReason() { return Failure.Reason; }

void ForgetFileFailure() { Failure.Reason[0] = '\0'; }

void SetWriteFaultAfter(int64_t bytes) { Fault.Left = bytes < 0 ? -1 : bytes; }

void SetBeneathByParts(bool byParts) { WalkByParts = byParts; }

namespace {

// ResolveDosName that also says where the name lies, and (regular, when
// asked) that a kept index owing its look gave it as a regular file.
int16_t ResolveName(std::string_view dosName, bool forCreate, std::string& hostPath, NamePlace& place,
                    bool* regular = nullptr) {
  std::string dir;
  std::string_view last;
  int16_t code = ResolveDirectory(dosName, dir, last, &place);
  if (code != IoOk) return code;
  if (last.empty() || last == "." || last == "..") return IoFileNotFound;
  std::string host = MatchComponent(dir, last, place.OnDrive ? nullptr : regular);
  if (host.empty()) {
    if (!forCreate) return IoFileNotFound;
    host = std::string(last);
  }
  hostPath = JoinPath(dir, host);
  if (place.OnDrive) place.Relative = JoinPath(place.Relative, host);
  return IoOk;
}

}  // namespace

int16_t ResolveDosName(std::string_view dosName, bool forCreate, std::string& hostPath) {
  NamePlace place;
  return ResolveName(dosName, forCreate, hostPath, place);
}

// --- Byte files -----------------------------------------------------------------

namespace {

bool IsDanglingLink(const std::string& path) {
  struct stat st;
  return FileOps.LinkStat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
         FileOps.Stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// regular: the name led to a regular file when its directory was read, and
// the hold's release looks whether it still does; the open needs no look of
// its own at what it opened.
int16_t OpenHostPath(DosFile& file, const std::string& path, DosOpenMode mode, const NamePlace& place = {},
                     bool regular = false) {
  // A name on a drive is first seen to stay beneath it, so that a link out
  // is neither created nor emptied, and the file opened is then proved to be
  // the one beneath (a link changed in between is refused).
  if (place.OnDrive && !StaysBeneath(place.Root, place.Relative, mode == OpenCreate || mode == OpenCreateNew))
    return errno == ENOENT ? IoFileNotFound : IoPathNotFound;
  int flags = mode == OpenRead ? O_RDONLY : O_RDWR;
  if (mode == OpenCreate) flags |= O_CREAT | O_TRUNC;
  if (mode == OpenCreateNew) flags |= O_CREAT | O_EXCL;
  int handle = FileOps.Open(path.c_str(), flags | O_CLOEXEC, 0644);
  // A FIFO without a writer blocks the open; a signal that ends the run ends it there.
  while (handle < 0 && errno == EINTR) {
    CheckTerminationSignal();
    handle = FileOps.Open(path.c_str(), flags | O_CLOEXEC, 0644);
  }
  // O_EXCL does not follow a link: a link to a missing file makes that file,
  // without O_TRUNC, so that one made there meanwhile is not emptied.
  if (handle < 0 && errno == EEXIST && mode == OpenCreateNew && IsDanglingLink(path))
    handle = FileOps.Open(path.c_str(), (flags & ~O_EXCL) | O_CLOEXEC, 0644);
  if (handle < 0) {
    NoteOpenFailure(errno);
    return CodeOfErrno(errno, IoAccessDenied);
  }
  if (place.OnDrive && !IsTheFileBeneath(handle, place.Root, place.Relative)) {
    FileOps.Close(handle);
    return IoPathNotFound;
  }
  struct stat st;
  if (regular) {
    st.st_mode = S_IFREG;
  } else if (FileOps.HandleStat(handle, &st) != 0 || S_ISDIR(st.st_mode)) {
    FileOps.Close(handle);
    NoteFailure("is a directory");
    return IoAccessDenied;  // a directory is no file
  }
  Failure.Reason[0] = '\0';
  file.Handle = handle;
  file.Regular = S_ISREG(st.st_mode);
  file.AtEnd = false;
  return IoOk;
}

bool HasDirectoryPart(std::string_view dosName) {
  for (char c : dosName)
    if (IsSeparator(c) || c == ':') return true;
  return false;
}

// The longest slice of a wait for a pipe; the display's gap between its
// events when that is shorter.
constexpr int SignalSliceMs = 200;

// Before every read: a signal that ends the run is seen between the reads of
// a file that never ends (/dev/zero), and a pipe that delivers nothing is
// waited for in slices, so that the signal is seen even when it came just
// before the wait, and the window stays alive. A regular file is ready at once.
void WaitReadable(int handle) {
  struct pollfd wanted = {handle, POLLIN, 0};
  for (;;) {
    CheckTerminationSignal();
    int ready = FileOps.Poll(&wanted, 1, std::min(SignalSliceMs, Display().EventGapMs));
    if (ready != 0 && !(ready < 0 && errno == EINTR)) return;
    Display().Pump();
  }
}

}  // namespace

namespace {

// A name with a wildcard stands for many files: it is no name to write to.
bool HasWildcard(std::string_view dosName) { return dosName.find_first_of("*?") != std::string_view::npos; }

}  // namespace

int16_t FileOpen(DosFile& file, std::string_view dosName, DosOpenMode mode) {
  // An open file is closed first, as DOS's open does; what that close
  // reports is the old file's, not this open's.
  if (FileIsOpen(file)) (void)FileClose(file);
  if (mode != OpenRead && HasWildcard(dosName)) return IoPathNotFound;
  std::string path;
  NamePlace place;
  bool regular = false;
  int16_t code = ResolveName(dosName, mode == OpenCreate || mode == OpenCreateNew, path, place,
                             mode == OpenRead ? &regular : nullptr);
  if (code != IoOk) return code;
  return OpenHostPath(file, path, mode, place, regular);
}

bool CanOpen(std::string_view dosName) {
  DosFile probe;
  if (FileOpen(probe, dosName, OpenRead) != IoOk) return false;
  (void)FileClose(probe);  // opened for reading only: its close loses nothing
  return true;
}

int16_t FileOpenOrInstalled(DosFile& file, std::string_view dosName) {
  int16_t code = FileOpen(file, dosName, OpenRead);
  if (code != IoFileNotFound || HasDirectoryPart(dosName)) return code;
  std::string installed = InstalledDataPath(dosName);
  if (installed.empty()) return code;
  int16_t second = OpenHostPath(file, installed, OpenRead);
  return second == IoOk ? IoOk : code;
}

int16_t FileRead(DosFile& file, void* buffer, int32_t count, int32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!FileIsOpen(file)) return IoFileNotOpen;
  if (count <= 0) return IoOk;
  int32_t total = 0;
  while (total < count && !file.AtEnd) {
    // A regular file needs no wait: the signal check alone.
    if (file.Regular)
      CheckTerminationSignal();
    else
      WaitReadable(file.Handle);
    const size_t wanted = size_t(count - total);
    int64_t got = FileOps.Read(file.Handle, static_cast<char*>(buffer) + total, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? IoNotOpenForInput : IoDiskRead;
    }
    if (got == 0) break;
    total += int32_t(got);
    // Short from a regular file: its end, where another read would only say so.
    if (file.Regular && size_t(got) < wanted) file.AtEnd = true;
  }
  if (bytesRead) *bytesRead = total;
  return IoOk;
}

int16_t FileReadAt(const DosFile& file, int64_t position, void* buffer, int32_t count, int32_t* bytesRead) {
  *bytesRead = 0;
  if (!FileIsOpen(file)) return IoFileNotOpen;
  if (!file.Regular || position < 0) return IoDiskRead;
  int32_t total = 0;
  while (total < count) {
    int64_t got = FileOps.ReadAt(file.Handle, static_cast<char*>(buffer) + total, size_t(count - total),
                                 position + total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? IoNotOpenForInput : IoDiskRead;
    }
    if (got == 0) break;
    total += int32_t(got);
  }
  *bytesRead = total;
  return IoOk;
}

int16_t FileWrite(DosFile& file, const void* buffer, int32_t count) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  file.AtEnd = false;
  int32_t total = 0;
  while (total < count) {
    int64_t put = LimitedWrite(file.Handle, static_cast<const char*>(buffer) + total, size_t(count - total));
    if (put < 0 && errno == EINTR) {
      CheckTerminationSignal();
      continue;
    }
    if (put <= 0) {
      NoteFailure(put < 0 ? std::strerror(errno) : "nothing was written");
      return (put < 0 && errno == EBADF) ? IoNotOpenForOutput : IoDiskWrite;
    }
    total += int32_t(put);
  }
  return IoOk;
}

int16_t FileSeek(DosFile& file, int32_t position) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  file.AtEnd = false;
  if (position < 0 || FileOps.Seek(file.Handle, position, SEEK_SET) < 0) return IoDiskRead;
  return IoOk;
}

int16_t FileSize(DosFile& file, int32_t* size) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  struct stat st;
  if (FileOps.HandleStat(file.Handle, &st) != 0) return IoDiskRead;
  *size = st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
  return IoOk;
}

int16_t FilePos(DosFile& file, int32_t* position) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  int64_t at = FileOps.Seek(file.Handle, 0, SEEK_CUR);
  if (at < 0) return IoDiskRead;
  *position = at > INT32_MAX ? INT32_MAX : int32_t(at);
  return IoOk;
}

int16_t FileTruncate(DosFile& file) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  file.AtEnd = false;
  int64_t at = FileOps.Seek(file.Handle, 0, SEEK_CUR);
  if (at < 0 || FileOps.Truncate(file.Handle, at) != 0) return IoDiskWrite;
  return IoOk;
}

int16_t FileClose(DosFile& file) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  int handle = file.Handle;
  file = DosFile();
  return FileOps.Close(handle) == 0 ? IoOk : IoDiskWrite;
}

int16_t FileLock(DosFile& file) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  while (::flock(file.Handle, LOCK_EX) != 0) {
    if (errno != EINTR) return IoAccessDenied;
    CheckTerminationSignal();  // a run waiting for another still ends on a signal
  }
  return IoOk;
}

void FileUnlock(DosFile& file) {
  if (FileIsOpen(file)) ::flock(file.Handle, LOCK_UN);
}

int16_t FileSync(DosFile& file) {
  if (!FileIsOpen(file)) return IoFileNotOpen;
  return ::fsync(file.Handle) == 0 ? IoOk : IoDiskWrite;
}

// --- Text files -----------------------------------------------------------------

namespace {

constexpr char CtrlZ = 26;
constexpr int MaxLine = 255;

// Makes sure a byte is buffered unless the data has ended; false at the end.
bool FillText(DosTextFile& file) {
  if (file.AtEnd) return false;
  if (file.BufferPos < file.BufferLength) return true;
  int32_t got = 0;
  int16_t code = FileRead(file.File, file.Buffer, int32_t(sizeof file.Buffer), &got);
  if (code != IoOk) RunError(code);
  file.BufferPos = 0;
  file.BufferLength = got;
  if (got == 0) file.AtEnd = true;
  return got > 0;
}

// The next byte without taking it; false at the end of the data.
bool PeekText(DosTextFile& file, char& c) {
  if (!FillText(file)) return false;
  c = file.Buffer[file.BufferPos];
  if (c == CtrlZ) {
    file.AtEnd = true;  // Ctrl-Z ends the data: nothing after it is read
    return false;
  }
  return true;
}

// An empty buffer for the byte file just opened with code; a file that
// did not open is at its end.
int16_t StartText(DosTextFile& file, int16_t code) {
  file.BufferPos = 0;
  file.BufferLength = 0;
  file.AtEnd = code != IoOk;
  return code;
}

}  // namespace

int16_t TextOpen(DosTextFile& file, std::string_view dosName) {
  return StartText(file, FileOpen(file.File, dosName, OpenRead));
}

int16_t TextOpenOrInstalled(DosTextFile& file, std::string_view dosName) {
  return StartText(file, FileOpenOrInstalled(file.File, dosName));
}

bool TextEof(DosTextFile& file) {
  if (!FileIsOpen(file.File)) return true;
  char c;
  return !PeekText(file, c);
}

void TextReadLn(DosTextFile& file, String255& line) {
  line.Clear();
  if (!FileIsOpen(file.File)) return;
  char c;
  while (PeekText(file, c)) {
    ++file.BufferPos;
    if (c == '\n') return;
    if (c == '\r') {
      if (PeekText(file, c) && c == '\n') ++file.BufferPos;
      return;
    }
    // Beyond 255 characters the rest of the line is passed over.
    if (line.Len < MaxLine) line.Append(c);
  }
}

void TextClose(DosTextFile& file) {
  if (FileIsOpen(file.File)) (void)FileClose(file.File);  // read only: its close loses nothing
  file.AtEnd = true;
  file.BufferPos = 0;
  file.BufferLength = 0;
}

// --- Directory search -----------------------------------------------------------

namespace {

constexpr int SearchSlots = 16;

struct FoundEntry {
  std::string Name;  // DOS name, upper case
  uint8_t Attr;      // DOS attributes
  int32_t Size;      // bytes
};

struct SearchSlot {
  bool InUse = false;               // the slot holds a search under way
  std::vector<FoundEntry> Entries;  // what the search found, in name order
  size_t Next = 0;                  // next entry to report
  uint32_t Age = 0;                 // when the slot was taken, for reuse
};

struct SearchState {
  SearchSlot Slots[SearchSlots];  // searches under way
  uint32_t Clock = 0;             // counts FindFirst calls
};

SearchState Searches;

bool ValidNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// A valid 8.3 name: 1 to 8 name characters, optionally "." and 1 to 3 more.
bool ValidShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!ValidNameChar(c)) return false;
  for (char c : ext)
    if (!ValidNameChar(c)) return false;
  return true;
}

// Spreads a name or pattern over the 11 positions of a directory entry: a
// "*" fills the rest of its field with "?", short fields are blank-padded.
void SpreadName(std::string_view name, char out[11]) {
  std::fill(out, out + 11, ' ');
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  auto spread = [](std::string_view part, char* field, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(field + i, field + width, '?');
        return;
      }
      field[i] = Upper(part[i]);
    }
  };
  spread(base, out, 8);
  spread(ext, out + 8, 3);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  char n[11], p[11];
  SpreadName(name, n);
  SpreadName(pattern, p);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// A host name that is no 8.3 name but that a command can still give whole
// to the opener: printable, without blanks, wildcards, drive or separator.
bool OpenableLongName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c < 33 || c > 126 || c == '*' || c == '?' || c == ':' || c == '\\' || c == '/') return false;
  return true;
}

// "*" matches any run of characters, "?" any one character. Only the last
// "*" is ever taken back, so a pattern of many stars costs no more than
// text times pattern.
bool MatchesWildcards(std::string_view text, std::string_view pattern) {
  size_t t = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;  // the last "*" seen, and where its run ends
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A long name against an 8.3 pattern: any of its dots may end the part
// that the pattern's name part matches, and the wildcards of each part
// match parts of any length.
bool LongNameMatches(std::string_view name, std::string_view pattern) {
  const size_t patternDot = pattern.find('.');
  std::string_view patternBase = pattern.substr(0, patternDot);
  std::string_view patternExt =
      patternDot == std::string_view::npos ? std::string_view() : pattern.substr(patternDot + 1);
  if (name.find('.') == std::string_view::npos)
    return patternExt.empty() && MatchesWildcards(name, patternBase);
  for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1))
    if (MatchesWildcards(name.substr(0, dot), patternBase) &&
        MatchesWildcards(name.substr(dot + 1), patternExt))
      return true;
  return false;
}

void ReportEntry(const FoundEntry& entry, SearchRec& rec) {
  rec.Name = entry.Name;
  rec.Attr = entry.Attr;
  rec.Size = entry.Size;
}

int TakeSlot() {
  int chosen = 0;
  for (int i = 0; i < SearchSlots; ++i) {
    if (!Searches.Slots[i].InUse) {
      chosen = i;
      break;
    }
    // All slots busy (searches never closed): the oldest is reused.
    if (Searches.Slots[i].Age < Searches.Slots[chosen].Age) chosen = i;
  }
  SearchSlot& slot = Searches.Slots[chosen];
  slot.InUse = true;
  slot.Entries.clear();
  slot.Next = 0;
  slot.Age = ++Searches.Clock;
  return chosen;
}

// Whether a listed entry is seen: on a drive, a link that leads outside is not.
bool ListedBeneath(const NamePlace& place, const std::string& dir, const std::string& host) {
  if (!place.OnDrive) return true;
  struct stat st;
  if (FileOps.LinkStat(JoinPath(dir, host).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  return StaysBeneath(place.Root, JoinPath(place.Relative, host), false);
}

void CollectEntries(const std::string& dir, const NamePlace& place, std::string_view pattern, uint8_t attr,
                    std::vector<FoundEntry>& found) {
  for (const std::string& host : DirectoryNames(dir)) {
    std::string_view dosName = DosPart(host);
    // Every file the opener opens is found, long names too.
    const bool matches = ValidShortName(dosName)
                             ? MatchesPattern(dosName, pattern)
                             : OpenableLongName(dosName) && LongNameMatches(dosName, pattern);
    if (!matches || !ListedBeneath(place, dir, host)) continue;
    struct stat st;
    if (FileOps.Stat(JoinPath(dir, host).c_str(), &st) != 0) continue;
    uint8_t entryAttr = 0;
    if (S_ISDIR(st.st_mode))
      entryAttr = faDirectory;
    else if (S_ISREG(st.st_mode))
      entryAttr = faArchive;
    else
      continue;  // devices, sockets and pipes are not DOS files
    if (host[0] == '.') entryAttr |= faHidden;
    if (!(st.st_mode & S_IWUSR)) entryAttr |= faReadOnly;
    // Hidden, system and directory entries only when the mask asks for them.
    if (entryAttr & (faHidden | faSysFile | faDirectory) & ~attr) continue;
    std::string upper(dosName);
    for (char& c : upper) c = Upper(c);
    int32_t size = S_ISREG(st.st_mode) ? int32_t(std::min<off_t>(st.st_size, INT32_MAX)) : 0;
    found.push_back(FoundEntry{upper, entryAttr, size});
  }
  std::sort(found.begin(), found.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.Name < b.Name; });
}

}  // namespace

int16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec) {
  rec.Search = -1;
  std::string dir;
  std::string_view namePattern;
  NamePlace place;
  if (ResolveDirectory(pattern, dir, namePattern, &place) != IoOk || !IsHostDirectory(dir))
    return IoPathNotFound;
  if (namePattern.empty()) return IoNoMoreFiles;
  int slot = TakeSlot();
  CollectEntries(dir, place, namePattern, attr, Searches.Slots[slot].Entries);
  rec.Search = slot;
  return FindNext(rec);
}

int16_t FindNext(SearchRec& rec) {
  if (rec.Search < 0 || rec.Search >= SearchSlots || !Searches.Slots[rec.Search].InUse) return IoNoMoreFiles;
  SearchSlot& slot = Searches.Slots[rec.Search];
  if (slot.Next >= slot.Entries.size()) {
    FindClose(rec);
    return IoNoMoreFiles;
  }
  ReportEntry(slot.Entries[slot.Next++], rec);
  return IoOk;
}

void FindClose(SearchRec& rec) {
  if (rec.Search >= 0 && rec.Search < SearchSlots) {
    Searches.Slots[rec.Search].InUse = false;
    Searches.Slots[rec.Search].Entries.clear();
  }
  rec.Search = -1;
}
