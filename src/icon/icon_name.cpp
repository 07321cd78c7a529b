#include <bitloom/icon_name.h>

#include <algorithm>

namespace bitloom {

bool IsIconFileName(std::string_view fileName) {
    if (fileName.size() < kIconFileSuffix.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - kIconFileSuffix.size());
    // ASCII only: a byte of a multibyte character never matches a letter of the suffix.
    return std::equal(tail.begin(), tail.end(), kIconFileSuffix.begin(), [](char c, char want) {
        return (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == want;
    });
}

std::string_view IconFileStem(std::string_view fileName) {
    if (!IsIconFileName(fileName)) return fileName;
    return fileName.substr(0, fileName.size() - kIconFileSuffix.size());
}

}  // namespace bitloom
