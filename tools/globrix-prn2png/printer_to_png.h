// A page preview of an 8-pin printer stream (globrix-prn2png and the browser
// page's previews).
#pragma once

#include <string>

// Renders the stream in the file at path as a PNG at output, black dots on
// white. Returns 0, or 1 with message saying why (unreadable, a damaged or
// unknown escape sequence, no bit-image graphics, output not written).
int PrinterFileToPng(const std::string& path, const std::string& output, std::string& message);
