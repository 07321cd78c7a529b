// Reads the version information Explorer shows for a Windows file and compares it with the
// project's version: the fixed file version, and the product name and version strings.
//   version-info FILE VERSION     exit status 0 when FILE carries VERSION ("1.0.0")
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The closing null is counted by the first call and must go again: main compares these strings
// whole, and "1.0.0" with a null as sixth character would equal nothing.
std::wstring Wide(const char* text) {
    std::wstring wide(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), int(wide.size()));
    wide.resize(wide.size() - 1);
    return wide;
}

// Gives an empty string when the block has no translation or no such name, which main then reports
// as a mismatch.
std::wstring StringValue(const std::vector<char>& block, const wchar_t* name) {
    // The first translation the file lists.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof(*translation)) {
        return L"";
    }
    wchar_t key[128];
    // The strings lie under language and code page as four hex digits each: 0x0409 and 0x04b0 give
    // \StringFileInfo\040904b0\ProductName.
    swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
             translation->codePage, name);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&value), &size)) return L"";
    // For strings, size counts characters with the closing null; the test for 0 keeps the
    // subtraction from wrapping.
    return std::wstring(value, size > 0 ? size - 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: version-info FILE VERSION\n");
        return 2;
    }
    const std::wstring file = Wide(argv[1]);
    const std::wstring version = Wide(argv[2]);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        std::fprintf(stderr, "%s: no version information\n", argv[1]);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    int failures = 0;
    // The root query points fixed into block rather than copying, so block has to outlive its use.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixedSize < sizeof(*fixed)) {
        std::fprintf(stderr, "%s: no fixed file information\n", argv[1]);
        ++failures;
    } else {
        wchar_t shown[64];
        swprintf(shown, 64, L"%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                 LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
        if (shown != version) {
            std::fprintf(stderr, "%s: file version %ls\n", argv[1], shown);
            ++failures;
        }
    }
    for (const auto& [name, expected] :
         {std::pair<const wchar_t*, std::wstring>{L"ProductName", L"Bitloom"},
          {L"ProductVersion", version}}) {
        const std::wstring value = StringValue(block, name);
        if (value != expected) {
            std::fprintf(stderr, "%s: %ls is \"%ls\"\n", argv[1], name, value.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
