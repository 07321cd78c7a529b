// The icon pictures the registration installs, built into the library so it needs no
// files next to the program.
#pragma once

#include <span>
#include <string_view>

namespace bitloom::freedesktop {

struct IconFile {
    std::string_view sizeFolder;  // "scalable" or "<n>x<n>", a folder of the hicolor theme
    std::string_view extension;   // ".svg" or ".png"
    std::string_view bytes;
};

// The ".info" document icon, installed under the type's icon name.
std::span<const IconFile> DocumentIconFiles();
// The program's own icon, installed under the program's name.
std::span<const IconFile> ApplicationIconFiles();

}  // namespace bitloom::freedesktop
