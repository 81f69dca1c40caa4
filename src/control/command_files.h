// Command files: the X command.
#pragma once

void RunCommandFile();
