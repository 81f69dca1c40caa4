// A file the machine appends lines to while the program runs (the
// transcript, the command record). A failed write is said once on standard
// error and remembered, so that the run can end with a failure; a FIFO that
// nobody reads is refused at the open instead of blocking it, and one whose
// reader stops reading fails the write after the time-out.
#pragma once

#include <string>
#include <string_view>

struct AppendFile {
  int Handle = -1;        // open file, or -1
  std::string Path;       // as given
  const char* What = "";  // what it is, for the message: "transcript"
  bool Failed = false;    // a write or the close failed
  bool Writing = false;   // a write is under way (a signal may end the run inside it)
};

// Opens path for appending; false with the reason in error when it cannot.
bool AppendFileOpen(AppendFile& file, const std::string& path, const char* what, std::string& error);
// Writes the pieces as one line, straight to the file; after a failure nothing more is written.
void AppendFileWrite(AppendFile& file, std::string_view a, std::string_view b = {}, std::string_view c = {},
                     std::string_view d = {});
void AppendFileClose(AppendFile& file);
