#include "output_names.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace bitloom::cli {

const char* PictureName(Picture picture) {
    return picture == Picture::Unselected ? "unselected" : "selected";
}

std::string OutputBaseName(const std::string& iconFileName) {
    static constexpr std::string_view kSuffix = ".info";
    if (iconFileName.size() <= kSuffix.size()) return iconFileName;
    const std::string_view tail(iconFileName.data() + iconFileName.size() - kSuffix.size(),
                                kSuffix.size());
    const bool isInfo = std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return isInfo ? iconFileName.substr(0, iconFileName.size() - kSuffix.size()) : iconFileName;
}

std::filesystem::path OutputPath(const std::filesystem::path& folder, const std::string& baseName,
                                 Picture picture, ImageFormat format) {
    return folder /
           (baseName + "." + PictureName(picture) + "." + FileTypeForFormat(format).extension);
}

OutputClaims::Digest OutputClaims::DigestOf(std::string_view text) {
    // Two independent 64-bit hashes: FNV-1a, and the standard library's string hash.
    std::uint64_t fnv = 0xcbf29ce484222325u;
    for (unsigned char c : text) fnv = (fnv ^ c) * 0x100000001b3u;
    return {fnv, std::uint64_t(std::hash<std::string_view>{}(text))};
}

bool OutputClaims::Claim(const std::filesystem::path& path) {
    // "a/./b.png", "a//b.png" and an absolute spelling of the same file are one file.
    std::error_code error;
    std::filesystem::path key = std::filesystem::absolute(path, error);
    if (error) key = path;
    return claimed_.insert(DigestOf(key.lexically_normal().string())).second;
}

}  // namespace bitloom::cli
