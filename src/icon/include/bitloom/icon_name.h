// The name rule of Amiga icon files: the ".info" ending, in any case. The Amiga's own file
// systems, Windows and the usual open dialogs all take "Disk.INFO" for an icon file, so the
// converter, the window and the desktop hooks compare the ending without regard to case.
#pragma once

#include <string_view>

namespace bitloom {

inline constexpr std::string_view kIconFileSuffix = ".info";

// Whether fileName ends in the ending (given in lower case), its ASCII letters compared
// without regard to case: the rule of file name endings on the Amiga and on Windows.
bool HasEndingInAnyCase(std::string_view fileName, std::string_view lowerCaseEnding);

// Whether fileName (a name, not a path) ends in ".info" in any case; ".info" alone does too.
bool IsIconFileName(std::string_view fileName);

// fileName without its ".info" ending; fileName itself when it has none.
std::string_view IconFileStem(std::string_view fileName);

}  // namespace bitloom
