#include <bitloom/icon_name.h>

#include <algorithm>

namespace bitloom {

bool HasEndingInAnyCase(std::string_view fileName, std::string_view lowerCaseEnding) {
    if (fileName.size() < lowerCaseEnding.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - lowerCaseEnding.size());
    // ASCII only: a byte of a multibyte character never matches a letter of the ending.
    return std::equal(tail.begin(), tail.end(), lowerCaseEnding.begin(), [](char c, char want) {
        return (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == want;
    });
}

bool IsIconFileName(std::string_view fileName) {
    return HasEndingInAnyCase(fileName, kIconFileSuffix);
}

std::string_view IconFileStem(std::string_view fileName) {
    if (!IsIconFileName(fileName)) return fileName;
    return fileName.substr(0, fileName.size() - kIconFileSuffix.size());
}

}  // namespace bitloom
