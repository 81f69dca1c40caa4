// A file the machine appends lines to while the program runs (the
// transcript, the command record). A failed write is said once on standard
// error and remembered, so that the run can end with a failure; a FIFO that
// nobody reads is refused at the open instead of blocking it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct AppendFile {
  std::FILE* File = nullptr;  // open file, or nullptr
  std::string Path;           // as given
  const char* What = "";      // what it is, for the message: "transcript"
  bool Failed = false;        // a write or the close failed
};

// Opens path for appending; false with the reason in error when it cannot.
bool AppendFileOpen(AppendFile& file, const std::string& path, const char* what, std::string& error);
// Writes the pieces and flushes them; after a failure nothing more is written.
void AppendFileWrite(AppendFile& file, std::string_view a, std::string_view b = {}, std::string_view c = {},
                     std::string_view d = {});
void AppendFileClose(AppendFile& file);
