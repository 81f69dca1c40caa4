// The fast number reader of text maps: plain decimal words only.
#pragma once

// Reads text..end as [+|-] digits [. digits]. True with the value that
// ReadNumber gives such a word (the correctly rounded double); false for
// every other word and for values beyond the single range, which the full
// reader then reads (or reports).
bool ReadPlainDecimal(const char* text, const char* end, double& value);
// The same for the word that starts at text and ends at the first blank or
// at end: the position after the word, or nullptr when the word is not a
// plain decimal (or lies beyond the single range).
const char* ReadPlainDecimalWord(const char* text, const char* end, double& value);
