// Asks for a thumbnail the way Explorer does: the class registered for the ".info" type's
// thumbnail entry, created through COM, handed the file's stream, asked for a square size.
//   explorer-probe compare ICON SIZE EXPECTED.png   the bitmap against a PNG, pixel by pixel
//                                                    with alpha; 0 when equal, 1 otherwise
//   explorer-probe time ICON SIZE COUNT              prints the microseconds one thumbnail
//                                                    takes, the mean of COUNT, file opened
//                                                    each time as Explorer does
//   explorer-probe time-list LIST SIZE               the same over the icons whose Windows
//                                                    paths LIST holds, one a line (UTF-8);
//                                                    prints icons and mean microseconds
#include <windows.h>
// windows.h first: the system headers below build on it.
#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Finds the COM class registered for .info thumbnails, creates it in this process, hands it a
// stream on the icon and reads the returned bitmap back as RGBA bytes. main sets up COM around
// Run, which reads the arguments and picks a mode. One mode compares the pixels with a PNG file;
// the two timing modes repeat the same request and drop the pixels. The request releases its
// interfaces before it returns, so none is left when COM is shut down.
constexpr const wchar_t* kThumbnailEntry =
    L".info\\ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";

struct Thumbnail {
    int width = 0;
    int height = 0;
    // Holds width times height times 4 bytes, with no padding between rows.
    std::vector<std::uint8_t> rgba;  // straight red, green, blue, alpha, top row first
};

// Where Explorer looks: the type's entry in the user's classes, then the machine's (the
// merged view Windows gives as HKEY_CLASSES_ROOT, which Wine does not merge).
bool RegisteredHandler(CLSID& handler) {
    const std::wstring userEntry = std::wstring(L"Software\\Classes\\") + kThumbnailEntry;
    const std::pair<HKEY, std::wstring> places[] = {{HKEY_CURRENT_USER, userEntry},
                                                    {HKEY_CLASSES_ROOT, kThumbnailEntry}};
    for (const auto& [root, key] : places) {
        wchar_t text[64] = {};
        // The size is in bytes and is overwritten by the call, so it is set anew for each place.
        // One character is held back, so the zeroed buffer stays terminated.
        DWORD bytes = sizeof text - sizeof(wchar_t);
        if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes) ==
            ERROR_SUCCESS) {
            // The first value found decides. If it is not a valid class id, the lookup ends here
            // without trying the machine's entry.
            return SUCCEEDED(CLSIDFromString(text, &handler));
        }
    }
    std::fprintf(stderr, "no thumbnail handler registered for .info\n");
    return false;
}

// Holds one COM reference and gives it back on every way out of a scope. The address of p is
// passed to calls that fill it in; it stays null if nothing was returned. It must not be copied,
// as both copies would release the same reference.
template <class T>
struct Releaser {
    T* p = nullptr;
    ~Releaser() {
        if (p) p->Release();
    }
};

// The pixels are read back only when out is given, but the bitmap's format is checked either way,
// so a timed request fails on a wrong format too.
HRESULT AskForThumbnail(const CLSID& handler, const std::wstring& icon, UINT size, Thumbnail* out) {
    Releaser<IInitializeWithStream> init;
    HRESULT result =
        CoCreateInstance(handler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IInitializeWithStream),
                         reinterpret_cast<void**>(&init.p));
    if (FAILED(result)) return result;
    Releaser<IStream> stream;
    result = SHCreateStreamOnFileEx(icon.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE,
                                    FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &stream.p);
    if (FAILED(result)) return result;
    // The stream has to be handed over before a thumbnail is asked for, since it is the object's
    // only source of the icon.
    result = init.p->Initialize(stream.p, STGM_READ);
    if (FAILED(result)) return result;
    Releaser<IThumbnailProvider> provider;
    // Asks the same object for its other interface. A second CoCreateInstance would give a new
    // object that has never seen the stream.
    result =
        init.p->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider.p));
    if (FAILED(result)) return result;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    // On success the bitmap belongs to this function, so every return after this point has to
    // delete it first.
    result = provider.p->GetThumbnail(size, &bitmap, &alpha);
    if (FAILED(result)) return result;
    // The pixels as any program reads them back: GetDIBits into top-down 32-bit rows.
    BITMAP header{};
    // GetObjectW returns the number of bytes it stored, so anything but the full size means the
    // header cannot be used.
    const bool read = GetObjectW(bitmap, sizeof header, &header) == sizeof header;
    const bool argb = alpha == WTSAT_ARGB && read && header.bmBitsPixel == 32;
    if (out && argb) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = header.bmWidth;
        // A negative height asks for the top row first: a bitmap 48 rows high is requested as -48.
        // With a positive value the rows would come bottom up and not line up with the PNG's.
        info.bmiHeader.biHeight = -header.bmHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // At 32 bits a pixel, each row is already a multiple of four bytes, so no row padding has
        // to be counted.
        std::vector<std::uint8_t> bgra(std::size_t(header.bmWidth) * header.bmHeight * 4);
        HDC screen = GetDC(nullptr);
        const int rows =
            GetDIBits(screen, bitmap, 0, UINT(header.bmHeight), bgra.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (rows != header.bmHeight) {
            DeleteObject(bitmap);
            return E_FAIL;
        }
        out->width = header.bmWidth;
        out->height = header.bmHeight;
        out->rgba.resize(bgra.size());
        // Windows keeps the bytes as blue, green, red, alpha. The bytes 10, 20, 30, 255 become 30,
        // 20, 10, 255.
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            out->rgba[i + 0] = bgra[i + 2];
            out->rgba[i + 1] = bgra[i + 1];
            out->rgba[i + 2] = bgra[i + 0];
            out->rgba[i + 3] = bgra[i + 3];
        }
    }
    DeleteObject(bitmap);
    if (!argb) {
        std::fprintf(stderr, "the handler did not return a 32-bit bitmap with alpha\n");
        return E_FAIL;
    }
    return S_OK;
}

// The file goes through a stream because that accepts a wide Windows path, while libpng's own file
// function takes a narrow name. A file that cannot be opened gives no bytes, and the first libpng
// call then fails. On false, out may be partly filled.
bool ReadPng(const std::filesystem::path& file, Thumbnail& out) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

int Compare(const CLSID& handler, const std::wstring& icon, UINT size,
            const std::filesystem::path& expectedFile) {
    Thumbnail expected;
    if (!ReadPng(expectedFile, expected)) {
        std::fprintf(stderr, "cannot read the expected picture\n");
        return 1;
    }
    Thumbnail got;
    const HRESULT result = AskForThumbnail(handler, icon, size, &got);
    if (FAILED(result)) {
        std::fprintf(stderr, "GetThumbnail at %u failed: 0x%08lx\n", size, (unsigned long)result);
        return 1;
    }
    // The loop below uses one index for both pictures, so their sizes must be equal before it
    // starts.
    if (got.width != expected.width || got.height != expected.height) {
        std::fprintf(stderr, "at %u: %dx%d, expected %dx%d\n", size, got.width, got.height,
                     expected.width, expected.height);
        return 1;
    }
    // The same alpha everywhere and the same colour wherever a pixel shows; the handler
    // gives black under alpha 0, whatever colour the PNG file keeps there.
    for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
        const bool hidden = expected.rgba[i + 3] == 0;
        for (std::size_t c = 0; c < 4; ++c) {
            // The condition covers the three colours only; alpha is compared as it is. An expected
            // pixel of 200, 100, 50, 0 therefore asks for 0, 0, 0, 0.
            const int wanted = hidden && c < 3 ? 0 : expected.rgba[i + c];
            if (got.rgba[i + c] != wanted) {
                // Turns the byte index into a position: at width 48, byte 400 is pixel 100, which
                // is column 4 of row 2.
                const std::size_t pixel = i / 4;
                std::fprintf(stderr,
                             "pixel (%zu,%zu) is %d,%d,%d,%d, expected %d,%d,%d,%d (RGBA)\n",
                             pixel % got.width, pixel / got.width, got.rgba[i], got.rgba[i + 1],
                             got.rgba[i + 2], got.rgba[i + 3], expected.rgba[i],
                             expected.rgba[i + 1], expected.rgba[i + 2], expected.rgba[i + 3]);
                return 1;
            }
        }
    }
    std::printf("%dx%d with alpha, same as the converter's\n", got.width, got.height);
    return 0;
}

// The clock covers creating the object, opening the file and making the bitmap, but not the
// registry lookup, which is done before. One failed request ends the run without a result.
int Time(const CLSID& handler, const std::wstring& icon, UINT size, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const HRESULT result = AskForThumbnail(handler, icon, size, nullptr);
        if (FAILED(result)) {
            std::fprintf(stderr, "GetThumbnail failed: 0x%08lx\n", (unsigned long)result);
            return 1;
        }
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", spent.count() / count);
    return 0;
}

std::vector<std::wstring> ReadList(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::wstring> paths;
    for (std::string line; std::getline(in, line);) {
        // The file is read in binary mode and getline removes only the line feed, so a Windows
        // line still ends in a carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // A UTF-8 text never has more UTF-16 units than bytes, so the line's length is room
        // enough: a two-byte letter needs one unit, a four-byte character two. The resize then
        // cuts the string to the number of units written.
        std::wstring path(line.size(), L'\0');
        path.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()),
                                                    path.data(), int(path.size()))));
        paths.push_back(path);
    }
    return paths;
}

int TimeList(const CLSID& handler, const std::filesystem::path& list, UINT size) {
    const std::vector<std::wstring> icons = ReadList(list);
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::wstring& icon : icons) {
        // A failure is counted and the run goes on. The time it took stays in the mean, which is
        // taken over all icons in the list.
        if (FAILED(AskForThumbnail(handler, icon, size, nullptr))) ++failed;
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    std::printf("%zu icons (%d without a thumbnail), %.1f us each\n", icons.size(), failed,
                icons.empty() ? 0.0 : spent.count() / icons.size());
    return 0;
}

// args[0] is the program's name, so time-list with its two values makes 4 entries and the other
// modes make 5. The result becomes the exit status, with 2 kept for wrong usage.
int Run(const std::vector<std::wstring>& args) {
    if (args.size() == 4 && args[1] == L"time-list") {
        CLSID handler{};
        if (!RegisteredHandler(handler)) return 1;
        return TimeList(handler, args[2], UINT(std::stoul(args[3])));
    }
    if (args.size() != 5 || (args[1] != L"compare" && args[1] != L"time")) {
        std::fprintf(stderr,
                     "usage: explorer-probe compare ICON SIZE EXPECTED.png\n"
                     "       explorer-probe time ICON SIZE COUNT\n"
                     "       explorer-probe time-list LIST SIZE\n");
        return 2;
    }
    CLSID handler{};
    if (!RegisteredHandler(handler)) return 1;
    const auto size = UINT(std::stoul(args[3]));
    if (args[1] == L"compare") return Compare(handler, args[2], size, args[4]);
    return Time(handler, args[2], size, std::stoi(args[4]));
}

}  // namespace

// Takes the command line from Windows as UTF-16, so icon paths outside the current code page
// arrive intact.
int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return 2;
    // The strings are copied before the array is freed, because they lie in the same block of
    // memory.
    const std::vector<std::wstring> args(argv, argv + count);
    LocalFree(argv);
    // An apartment of its own on this thread, as Explorer's thumbnail threads have.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    // The COM objects are created and released inside this call, as they must be gone before
    // CoUninitialize.
    const int status = Run(args);
    CoUninitialize();
    return status;
}
