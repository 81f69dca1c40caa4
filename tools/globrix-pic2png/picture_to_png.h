// Every screen of a picture file as a PNG (globrix-pic2png and the browser
// page's previews).
#pragma once

#include <string>
#include <vector>

// FILE without its extension: the prefix globrix-pic2png uses by default.
std::string DefaultPrefix(const std::string& path);

// Writes screen n of the picture file at path as PREFIX-n.png, in the default
// colours of the mode its headers name; written lists the files. Returns 0,
// or 1 after a damaged record (the screens before it are written) or a file
// that cannot be read or written; message then says what went wrong, and for
// a file without screens says so.
int PictureFileToPngs(const std::string& path, const std::string& prefix, std::vector<std::string>& written,
                      std::string& message);
