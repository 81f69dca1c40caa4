// The results of file operations, as DOS numbers them (IOResult and
// DosError): what the files layer returns and what a run-time error that
// ends the program on a failed file reports.
#pragma once

#include <cstdint>

constexpr int16_t IoOk = 0;
constexpr int16_t IoFileNotFound = 2;
constexpr int16_t IoPathNotFound = 3;
constexpr int16_t IoTooManyFiles = 4;
constexpr int16_t IoAccessDenied = 5;
constexpr int16_t IoInvalidHandle = 6;
constexpr int16_t IoInvalidAccessCode = 12;
constexpr int16_t IoNoMoreFiles = 18;
constexpr int16_t IoFileExists = 80;
constexpr int16_t IoDiskRead = 100;
constexpr int16_t IoDiskWrite = 101;
constexpr int16_t IoFileNotAssigned = 102;
constexpr int16_t IoFileNotOpen = 103;
constexpr int16_t IoNotOpenForInput = 104;
constexpr int16_t IoNotOpenForOutput = 105;
constexpr int16_t IoInvalidNumericFormat = 106;
