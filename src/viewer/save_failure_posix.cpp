#include "save_failure.h"

namespace bitloom {

// The writers' own text, which names the file and the system's reason.
files::AtomicWriteOptions SaveWriteOptions() {
    return {};
}

}  // namespace bitloom
