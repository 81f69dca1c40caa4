// Writing a whole output file (a screenshot, a converted map) so that a
// failure keeps what was at its name before.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Makes bytes the contents of path. A regular file, or a name that does not
// exist yet, is written under a temporary name in its directory and renamed
// over it once complete, so that a failure leaves the old file as it was; the
// file keeps its permissions. A symbolic link is followed first: the link
// stays and the file it points to is replaced, beside that file. A device, a
// FIFO or anything else that is not a regular file is written directly, in
// place; a directory is refused. Opens, writes and closes go through the
// file operations table (FileOps). On failure, error says why.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string& error);

// Writes all bytes to an open handle through the file operations table. A
// handle opened without waiting (a device, a FIFO) that takes nothing for
// ten seconds fails the write, as a printer port's time-out does; a
// termination signal ends the run while it waits. On failure, error says why.
bool WriteAllBytes(int handle, const void* data, size_t size, std::string& error);

// Gives the complete file at temporary the first free name of name(1),
// name(2), ... name(last), and returns that name (empty when none could be
// had; error says why). Each name is claimed in one step that fails when
// the name exists (a hard link, or where a file system has none, a new
// empty file made with O_EXCL that the rename then fills), so that a file
// another program made there in the meantime, or a link of any kind, is
// never replaced: that name is passed over. temporary is gone afterwards.
std::string MoveToFreeName(const std::string& temporary, const std::function<std::string(int)>& name,
                           int last, std::string& error);

// A write past the file-size limit (ulimit -f) fails with EFBIG, as a full
// disk does, instead of killing the program: every program calls this first,
// so that its clean-up after a failed write runs.
void IgnoreFileSizeSignal();
