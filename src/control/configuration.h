// The configuration file GLOBRIX.CNF.
#pragma once

#include "platform/pstring.h"

void ReadConfiguration();
// Ends a configured directory with "\" (empty stays empty), cut at 63.
void NormaliseDirectory(String63& dir);
