#include "save_failure.h"

#include <bitloom/viewer_files.h>

namespace bitloom {

// A file that could not be written is said as "Saving", with the cause in Windows' words.
files::AtomicWriteOptions SaveWriteOptions() {
    files::AtomicWriteOptions options;
    options.failureText = SaveFailureText;
    return options;
}

}  // namespace bitloom
