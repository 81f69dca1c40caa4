// The record file of --record and the --check switch.
#include "platform/command_record.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/options.h"

namespace {

struct CommandRecord {
  std::FILE* File = nullptr;                    // open record file, or nullptr when none was asked for
  std::vector<std::vector<std::string>> Holds;  // lines held back, innermost hold last
};

CommandRecord Record;

}  // namespace

bool CheckingCommandFiles() { return Options.Check; }

int CommandLineLines() { return int(Options.Commands.size()); }

std::string_view CommandLineLine(int index) {
  if (index < 0 || index >= CommandLineLines()) return {};
  return Options.Commands[size_t(index)];
}

bool RecordingCommands() { return Record.File != nullptr; }

void RecordCommandLine(std::string_view line) {
  if (Record.File == nullptr) return;
  if (!Record.Holds.empty()) {
    Record.Holds.back().emplace_back(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), Record.File);
  std::fputs("\r\n", Record.File);
  std::fflush(Record.File);
}

void HoldRecordedLines() {
  if (Record.File != nullptr) Record.Holds.emplace_back();
}

void ReleaseHeldLines(bool keep) {
  if (Record.Holds.empty()) return;
  std::vector<std::string> lines = std::move(Record.Holds.back());
  Record.Holds.pop_back();
  if (keep)
    for (const std::string& line : lines) RecordCommandLine(line);
}

bool OpenCommandRecord(const std::string& path) {
  CloseCommandRecord();
  Record.File = std::fopen(path.c_str(), "ab");
  return Record.File != nullptr;
}

void CloseCommandRecord() {
  if (Record.File == nullptr) return;
  std::fclose(Record.File);
  Record.File = nullptr;
}
