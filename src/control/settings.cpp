// The program-wide settings record and the main program's constant texts.
// The defaults are not set here: the start-up sets them in its own order,
// so that the configuration file can override only the first group.
#include "control/settings.h"

#include "globrix_version.h"

ViewerSettings Settings;

const char* const TitleText = GlobrixTitle;
// Shown under the title and in the farewell; exactly 58 characters.
const char* const CreditLine = "World maps in six projections, on screen, file and printer";
