// The cross-hair cursor and the W command.
#pragma once

void WhereCommand();
