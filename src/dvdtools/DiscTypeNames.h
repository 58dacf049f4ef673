#pragma once
// The names of the burning layer's disc type codes, as the drive lists show them.
#include <QString>

namespace dvdtools {

// "Empty Disc Drive" for 14, "DVD-R" for 5, "Unknown disc type" for 0, "Unknown Disc Type"
// for codes outside the table.
QString DiscTypeName(int code);

} // namespace dvdtools
