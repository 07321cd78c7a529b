// Hidden entries on POSIX systems: names that start with a dot.
#include <bitloom/viewer_files.h>

namespace bitloom {

bool IsHiddenEntry(const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return !name.empty() && name.front() == '.';
}

}  // namespace bitloom
