#include <bitloom/viewer_controller.h>

namespace bitloom {

// The writers' own text, which names the file and the system's reason.
std::string SaveFailureMessage(const std::exception& error) {
    return error.what();
}

}  // namespace bitloom
