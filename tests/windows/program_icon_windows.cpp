// Checks that a Windows program shows a given icon: every picture of the .ico file is one of
// the program's icon resources, byte for byte (a setup made by NSIS carries NSIS's own icon
// unless it is given another).
//   program-icon PROGRAM.exe ICON.ico     exit status 0 when it does
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Given -1 as the length, the first call counts the closing null too, so "a.ico" makes room for 6
// units; the resize then drops that null and leaves 5.
std::wstring Wide(const char* text) {
    std::wstring wide(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), int(wide.size()));
    wide.resize(wide.size() - 1);
    return wide;
}

using Bytes = std::vector<unsigned char>;

// Runs once for each icon resource. EnumResourceNamesW hands its last argument through as data,
// here the address of main's vector. The bytes are copied there, and returning TRUE even after a
// failed load keeps the enumeration going.
BOOL CALLBACK CollectIcon(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR data) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* bytes =
        static_cast<const unsigned char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (bytes != nullptr) {
        reinterpret_cast<std::vector<Bytes>*>(data)->emplace_back(
            bytes, bytes + SizeofResource(module, found));
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: program-icon PROGRAM.exe ICON.ico\n");
        return 2;
    }
    std::ifstream in(Wide(argv[2]).c_str(), std::ios::binary);
    const Bytes ico((std::istreambuf_iterator<char>(in)), {});
    // Little-endian reads without a bounds check: the caller must first know that the bytes are
    // there.
    const auto u16 = [&](std::size_t at) { return unsigned(ico[at] | ico[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(ico[at]) | std::uint32_t(ico[at + 1]) << 8 |
               std::uint32_t(ico[at + 2]) << 16 | std::uint32_t(ico[at + 3]) << 24;
    };
    // The size test stands first so that u16 stays inside the data. A file that could not be
    // opened gives no bytes and ends here too. Type 1 is an icon, and the word at 4 counts the
    // pictures.
    if (ico.size() < 6 || u16(2) != 1 || u16(4) == 0) {
        std::fprintf(stderr, "%s: not an icon file\n", argv[2]);
        return 1;
    }
    // Mapped as data, the program is not run and its own DLLs are not loaded.
    HMODULE program = LoadLibraryExW(Wide(argv[1]).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (program == nullptr) {
        std::fprintf(stderr, "%s: cannot be read: %lu\n", argv[1], GetLastError());
        return 1;
    }
    std::vector<Bytes> pictures;
    EnumResourceNamesW(program, MAKEINTRESOURCEW(3) /* RT_ICON */, CollectIcon,
                       reinterpret_cast<LONG_PTR>(&pictures));
    int missing = 0;
    for (unsigned i = 0; i < u16(4); ++i) {
        // Entries of 16 bytes follow the 6-byte header, so the second starts at 22.
        const std::size_t entry = 6 + 16 * std::size_t(i);
        if (entry + 16 > ico.size()) return 1;
        const std::uint32_t size = u32(entry + 8);
        const std::uint32_t offset = u32(entry + 12);
        // Added in 64 bits, since offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 and
        // pass.
        if (std::uint64_t(offset) + size > ico.size()) return 1;
        const Bytes picture(ico.begin() + offset, ico.begin() + offset + size);
        bool found = false;
        // Order and resource names do not count, and further icons in the program do no harm.
        for (const Bytes& held : pictures) found = found || held == picture;
        if (!found) {
            // A width or height byte of 0 stands for 256.
            std::fprintf(stderr, "%s lacks picture %u (%ux%u) of %s\n", argv[1], i + 1,
                         ico[entry] ? ico[entry] : 256u, ico[entry + 1] ? ico[entry + 1] : 256u,
                         argv[2]);
            ++missing;
        }
    }
    FreeLibrary(program);
    return missing == 0 ? 0 : 1;
}
