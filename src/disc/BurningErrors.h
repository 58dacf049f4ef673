#pragma once
// The status codes of the burning library and their texts. Every operation of the burning
// library returns one of them (0 = success); the burn-done event carries the text of the
// failure. Codes 21 and 23 from Burn ask for another disc rather than report a failure.
#include "disc/DiscTools.h"
#include "platform/OpticalDevices.h"

#include <QString>

namespace burnstatus {
enum Code : int {
    kOk = 0,
    kNotAllowed = 1,
    kBadParameter = 2,
    kBadRequest = 3,
    kGeneralError = 4,
    kInvalidDevice = 6,
    kInvalidPath = 7,
    kInvalidSourcePath = 8,
    kInvalidDestinationPath = 9,
    kFileExists = 12,
    kCommandFailed = 13,
    kInvalidFormat = 15,
    kCannotOpenFile = 16,
    kNotImplemented = 19,
    kNotAllowedForBurner = 20,
    kDiscNotWritable = 21, // the disc is not blank
    kWrongMedium = 22,
    kNoMedium = 23,
    kNotErasable = 24,
    kUnknownError = 101,
    kNoDeviceSpecified = 103,
    kAbortedByUser = 138,
    kCouldNotCreateFile = 140,
    kDeviceBusy = 141,
    kWriteError = 142,
    kTooMuchData = 145,
    kFileNotFound = 159,
    kSourceNotReadable = 670,
    kBurnedNotReadable = 671,
    kBurnedDiffers = 672,
};
} // namespace burnstatus

// The text of a status code; "Error code not found" for a code the table does not hold.
// Placeholders such as "%s" stay in the text as they stand.
QString BurningErrorToMessage(int code);

// The status code of a recorder's outcome.
int StatusOfDevice(platform::DeviceStatus status);

// The text of a tool run that did not end well: stopped, not installed, or failed with its
// last line of output.
QString ToolFailureText(disc::DiscTool tool, const disc::ToolResult& run);
