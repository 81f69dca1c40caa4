// Writing a whole output file (a screenshot, a converted map) so that a
// failure keeps what was at its name before.
#pragma once

#include <cstddef>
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

// A write past the file-size limit (ulimit -f) fails with EFBIG, as a full
// disk does, instead of killing the program: every program calls this first,
// so that its clean-up after a failed write runs.
void IgnoreFileSizeSignal();
