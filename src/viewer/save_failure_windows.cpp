#include <bitloom/viewer_controller.h>

#include <bitloom/viewer_files.h>

namespace bitloom {

// A file that could not be written is said as "Saving", with the cause in Windows' words.
std::string SaveFailureMessage(const std::exception& error) {
    if (const auto* writeError = dynamic_cast<const FileWriteError*>(&error))
        return SaveFailureText(*writeError);
    return error.what();
}

}  // namespace bitloom
