// A page preview of an 8-pin printer stream (globrix-prn2png and the browser
// page's previews).
#pragma once

#include <string>
#include <vector>

// Renders the stream in the file at path as a PNG at output, black dots on
// white. Returns 0, or 1 when no preview was written: unreadable, an unknown
// escape sequence, no bit-image graphics, output not written. messages says
// what went wrong, and that a stream cut short was drawn as far as it goes.
int PrinterFileToPng(const std::string& path, const std::string& output, std::vector<std::string>& messages);
