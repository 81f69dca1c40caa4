// DOS-style files over the host file system. A DOS name is resolved component
// by component: "\" and "/" both separate directories, each component is
// looked up case-insensitively, a new file gets the name as given, and a
// drive prefix "X:" means what --drive X=DIR maps it to (an unmapped drive
// holds no files).
//
// Operations return an IOResult code (0 for success) unless said otherwise;
// a caller that treats an error as fatal hands the code to RunError.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_results.h"
#include "platform/pstring.h"

enum DosOpenMode : uint8_t {
  OpenRead,       // existing file, reading only
  OpenReadWrite,  // existing file, reading and writing
  OpenCreate,     // new or emptied file, reading and writing
  OpenCreateNew,  // a file made now, reading and writing; IoFileExists when one is there
};

// A byte file. Plain record; Handle is the host's, -1 while closed.
struct DosFile {
  int Handle = -1;       // host file handle, or -1 when closed
  bool Regular = false;  // a regular host file: always ready, and a short read is its end
  bool AtEnd = false;    // a regular file read to its end; a seek or a write moves off it
};

[[nodiscard]] int16_t FileOpen(DosFile& file, std::string_view dosName, DosOpenMode mode);
// True when the file can be opened for reading.
bool CanOpen(std::string_view dosName);
// Opens name for reading as the current directory has it, or else (when the
// current directory has no such file) the copy in the installed data
// directory: for the files the program brings along, the help file and the
// fast trig table. A name with a directory or a drive has no installed copy.
[[nodiscard]] int16_t FileOpenOrInstalled(DosFile& file, std::string_view dosName);
// Reads up to count bytes into buffer; *bytesRead gets how many arrived
// (fewer at the end of the file). Returns IoDiskRead on a failed read.
[[nodiscard]] int16_t FileRead(DosFile& file, void* buffer, int32_t count, int32_t* bytesRead);
// Reads up to count bytes from position of a regular file, without moving
// its position and without a look at the signals: safe on several threads
// at once. Fewer arrive only at the end of the file; IoDiskRead on a failed
// read, or when the file is not a regular one.
[[nodiscard]] int16_t FileReadAt(const DosFile& file, int64_t position, void* buffer, int32_t count,
                                 int32_t* bytesRead);
// Writes all count bytes or fails with IoDiskWrite (a short write is a failure).
[[nodiscard]] int16_t FileWrite(DosFile& file, const void* buffer, int32_t count);
[[nodiscard]] int16_t FileSeek(DosFile& file, int32_t position);
[[nodiscard]] int16_t FileSize(DosFile& file, int32_t* size);
[[nodiscard]] int16_t FilePos(DosFile& file, int32_t* position);
[[nodiscard]] int16_t FileTruncate(DosFile& file);  // cuts the file at the current position
[[nodiscard]] int16_t FileClose(DosFile& file);
// Waits until this program alone holds the file (a lock that other runs
// saving into the same file wait for), and gives it up again (closing the
// file gives it up as well).
[[nodiscard]] int16_t FileLock(DosFile& file);
void FileUnlock(DosFile& file);
// Puts what was written on the disk; IoDiskWrite when it cannot.
[[nodiscard]] int16_t FileSync(DosFile& file);
inline bool FileIsOpen(const DosFile& file) { return file.Handle >= 0; }

// Why a file was refused, for the copy of an error on standard error: the
// host's reason ("permission denied") when an open since the last one that
// succeeded found its file and could not open it, or a write failed; empty
// when the files looked for were simply not there.
const char* FileFailureReason();
// Forgets the reason, so that one command's failure is not given for the next.
void ForgetFileFailure();

// A text file read line by line: CR LF and LF end lines, Ctrl-Z ends the
// file, and only the first 255 characters of a line are kept.
struct DosTextFile {
  DosFile File;          // the byte file underneath
  char Buffer[4096];     // input buffer
  int32_t BufferPos;     // next unread byte of Buffer
  int32_t BufferLength;  // bytes in Buffer
  bool AtEnd;            // end of file or Ctrl-Z reached
};

[[nodiscard]] int16_t TextOpen(DosTextFile& file, std::string_view dosName);
// TextOpen through FileOpenOrInstalled.
[[nodiscard]] int16_t TextOpenOrInstalled(DosTextFile& file, std::string_view dosName);
// True at the end of the data (no further line can be read).
bool TextEof(DosTextFile& file);
// Reads the next line into line; an empty line at the end of the data when
// TextEof is already true. A read error ends the program (RunError).
void TextReadLn(DosTextFile& file, String255& line);
void TextClose(DosTextFile& file);

// A name is found in its directory by the names kept from it, after one
// look at the directory to see that it is unchanged. Between
// HoldDirectoryNames and ReleaseDirectoryNames a directory found unchanged
// once is trusted without another look: for a search that tries several
// names in a row, as one lookup would see them. A hold that looks at its
// release uses the kept names at once and looks at their directories only
// when it ends, after the search and its open: then a file it opened for
// reading needs no look of its own, and the release says whether the names
// held (false: a directory changed meanwhile, and the search, its open
// closed, is to be run again under a hold that looks first).
enum HoldLook : uint8_t { LookFirst, LookAtRelease };
void HoldDirectoryNames(HoldLook look = LookFirst);
[[nodiscard]] bool ReleaseDirectoryNames();

// Directory search.
constexpr uint8_t faReadOnly = 0x01;
constexpr uint8_t faHidden = 0x02;
constexpr uint8_t faSysFile = 0x04;
constexpr uint8_t faVolumeID = 0x08;
constexpr uint8_t faDirectory = 0x10;
constexpr uint8_t faArchive = 0x20;
constexpr uint8_t faAnyFile = 0x3F;

struct SearchRec {
  String255 Name;  // file name as the directory search gives it, upper case: 8.3 or long
  uint8_t Attr;    // attributes of the file found
  int32_t Size;    // bytes
  int32_t Search;  // the machine's search slot, -1 when none
};

// Pattern: a DOS name whose last component may hold "*" and "?". Finds the
// entries whose attributes are all within attr (ordinary files always match).
// Returns 0 when one was found, IoNoMoreFiles, or IoPathNotFound.
[[nodiscard]] int16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec);
[[nodiscard]] int16_t FindNext(SearchRec& rec);
void FindClose(SearchRec& rec);  // gives the search slot back; FindNext's end does too
