// Explorer's order of names on Windows.
#include <bitloom/viewer_files.h>

#include <shlwapi.h>
#include <windows.h>

namespace bitloom {

int CompareFileNames(const std::filesystem::path& a, const std::filesystem::path& b) {
    const int logical = StrCmpLogicalW(a.c_str(), b.c_str());
    if (logical != 0) return logical < 0 ? -1 : 1;
    // Names Explorer takes as equal still get one fixed order.
    const int exact = a.native().compare(b.native());
    return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

}  // namespace bitloom
