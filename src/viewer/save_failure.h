// How the save flow writes its file on each platform.
#pragma once

#include <bitloom/atomic_file.h>

namespace bitloom {

// The atomic writer's options for a saved picture: they say a file that cannot be written in
// the words of the system the program runs on.
files::AtomicWriteOptions SaveWriteOptions();

}  // namespace bitloom
