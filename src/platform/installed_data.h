// Where an installed GLOBRIX keeps the files it brings along (the help file,
// the fast trig table, the demo): share/globrix beside the bin/ directory of
// the running executable, or share/globrix inside a build tree. Found from
// the executable's own path, so a package, an install under any prefix and
// a build tree all find their own copy.
#pragma once

#include <string>
#include <string_view>

// The host path of name in the data directory; empty when there is no data
// directory. GLOBRIX_DATA_DIR, when set, names the directory instead (empty:
// none), so that tests can run the build without its data.
std::string InstalledDataPath(std::string_view name);
