// The status screen (M), the help screens (?) and the degrees:minutes:seconds
// form of an angle that the status screen and the cursor display share.
#pragma once

#include "platform/pstring.h"

constexpr const char* HelpFileName = "GLOBRIX.HLP";

// An angle as degrees:minutes:seconds, e.g. "-10:30:00". The seconds are
// rounded from single-precision minutes; 60 of them carry into the minutes,
// and 60 minutes into the degrees, so 52.3 gives 52:18:00.
String255 FormatDegrees(float angle);
// PreserveScreen, then the text screen, empty with the cursor at the top as
// after the adapter's mode switch.
void EnterTextScreen();
// The M command: every current setting on the text screen.
void ShowStatus();
// The ? command: GLOBRIX.HLP page by page, from the current directory or
// else the installed one.
void ShowHelp();
