// Registering the ".info" file type with the desktop, so icon files open in Bitloom.
#pragma once

#include <bitloom/icon.h>

namespace bitloom {

// Makes the desktop show ".info" files with Bitloom's document icon and open them in the
// running program. Failures are shown through owner in a box with the caption "Bitloom"
// and no icon. Returns 0 when everything was written, -1 after a failure was shown.
int RegisterInfoFileType(MessageOwner& owner);

}  // namespace bitloom
