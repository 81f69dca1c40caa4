// The record file of --record and the --check switch.
#include "platform/command_record.h"

#include "platform/append_file.h"
#include "platform/options.h"

namespace {

AppendFile Record;

}  // namespace

bool CheckingCommandFiles() { return Options.Check; }

bool RecordingCommands() { return Record.File != nullptr; }

void RecordCommandLine(std::string_view line) { AppendFileWrite(Record, line, "\r\n"); }

bool OpenCommandRecord(const std::string& path, std::string& error) {
  return AppendFileOpen(Record, path, "record file", error);
}

void CloseCommandRecord() { AppendFileClose(Record); }

bool CommandRecordFailed() { return Record.Failed; }
