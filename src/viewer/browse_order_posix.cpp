// A file manager's order of names on Linux: case ignored, runs of digits by their value.
#include <bitloom/utf8.h>
#include <bitloom/viewer_files.h>

#include <locale.h>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

namespace bitloom {

namespace {

// The characters of a name: UTF-8 decoded; a byte that is not part of well-formed UTF-8
// stands for itself in the range U+DC80 to U+DCFF, which no decoded character takes, so
// every name keeps one place of its own.
std::u32string Characters(const std::string& name) {
    std::u32string characters;
    for (std::size_t at = 0; at < name.size();) {
        if (const auto decoded = DecodeUtf8(name, at)) {
            characters += decoded->second;
            at += decoded->first;
        } else {
            characters += char32_t(0xDC00 + std::uint8_t(name[at]));
            ++at;
        }
    }
    return characters;
}

// Unicode's simple lower case, from the C library's UTF-8 locale whatever the program's
// own locale is.
char32_t Folded(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    if (utf8 == locale_t(0) || (c >= 0xD800 && c <= 0xDFFF)) return c;
    return char32_t(towlower_l(wint_t(c), utf8));
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int CompareFileNames(const std::filesystem::path& first, const std::filesystem::path& second) {
    const std::u32string a = Characters(first.string());
    const std::u32string b = Characters(second.string());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Numbers by their value: leading zeros aside, a longer run is a larger number.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            std::size_t startA = i;
            std::size_t startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            const int digits = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (digits != 0) return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char32_t x = Folded(a[i]);
        const char32_t y = Folded(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Names alike but for case or leading zeros still get one fixed order.
    const int bytes = first.string().compare(second.string());
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

}  // namespace bitloom
