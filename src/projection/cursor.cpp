// Stub until the cursor lands.
#include "projection/cursor.h"

void WhereCommand() {}
