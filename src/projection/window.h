// The window, projected bounds and screen scaling.
#pragma once

void AdaptWindow();
