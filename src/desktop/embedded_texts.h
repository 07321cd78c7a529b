// Text files of the registration built into the library, byte for byte as they are
// installed, so the program needs no files next to it.
#pragma once

#include <string_view>

namespace bitloom::freedesktop {

// The shared-mime-info package of the ".info" type (Bitloom.info.xml).
std::string_view MimePackageSource();
// The desktop entry as installed, starting the program found in PATH (Bitloom.info.desktop).
std::string_view DesktopEntrySource();

}  // namespace bitloom::freedesktop
