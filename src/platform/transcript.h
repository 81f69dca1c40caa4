// The machine's transcript (--transcript FILE): one line per event.
// The text screen and standard output report their lines themselves; the
// console reports what it puts on the message line.
#pragma once

#include <string_view>

void TranscriptMessage(std::string_view text);  // "message: TEXT"
