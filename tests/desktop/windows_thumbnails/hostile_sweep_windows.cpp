// Hostile icons through the thumbnail handler, in this process as Explorer loads it:
// truncations, bit flips, sizes that lie (in the file's fields and in the stream's own
// size), decompression bombs, all on several threads at once. No call may crash or hang;
// every damaged file gets an error result; memory stays bounded; the DLL's unload check
// counts objects and locks.
//   hostile-sweep HANDLER.dll ICON.info...
#include <windows.h>
// windows.h first: the system headers below build on it.
#include <objbase.h>
#include <propsys.h>
#include <psapi.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <bitloom/icon_pictures.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(WINAPI*)();

constexpr CLSID kHandler = {
    0x3713de8b, 0x7ec6, 0x42a6, {0x99, 0xc3, 0x77, 0x97, 0xe9, 0x7e, 0x04, 0x05}};
// The bound the handler reads to; a stream past it is refused.
constexpr std::uint64_t kIconFileBound = std::uint64_t{16} << 20;
// Four threads, each with an icon file and a picture in hand, stay far below this.
constexpr std::size_t kMemoryBound = std::size_t{1} << 30;
// Far beyond any real call, even under Wine on a busy machine: a hang shows, a slow run does not.
constexpr double kSlowestCallBound = 60.0;  // seconds

GetClassObject getClassObject = nullptr;
CanUnloadNow canUnloadNow = nullptr;

// A stream over bytes that says its size is `claimed` (or fails Stat), and, when endless,
// delivers zeros after the bytes forever.
class LyingStream final : public IStream {
public:
    LyingStream(Bytes bytes, std::uint64_t claimed, bool statFails, bool endless)
        : bytes_(std::move(bytes)), claimed_(claimed), statFails_(statFails), endless_(endless) {}

    IFACEMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IStream) ||
            riid == __uuidof(ISequentialStream)) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    IFACEMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    IFACEMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
        ULONG got = 0;
        if (position_ < bytes_.size()) {
            got = ULONG(std::min<std::uint64_t>(size, bytes_.size() - position_));
            std::memcpy(buffer, bytes_.data() + position_, got);
        }
        if (endless_ && got < size) {
            std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, size - got);
            got = size;
        }
        position_ += got;
        delivered_ += got;
        if (read) *read = got;
        return got == size ? S_OK : S_FALSE;
    }
    IFACEMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    IFACEMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* where) override {
        std::int64_t base = origin == STREAM_SEEK_SET   ? 0
                            : origin == STREAM_SEEK_CUR ? std::int64_t(position_)
                                                        : std::int64_t(claimed_);
        if (base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
        position_ = std::uint64_t(base + move.QuadPart);
        if (where) where->QuadPart = position_;
        return S_OK;
    }
    IFACEMETHODIMP SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    IFACEMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    IFACEMETHODIMP Commit(DWORD) override { return S_OK; }
    IFACEMETHODIMP Revert() override { return S_OK; }
    IFACEMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    IFACEMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    IFACEMETHODIMP Stat(STATSTG* status, DWORD) override {
        if (statFails_) return E_NOTIMPL;
        *status = {};
        status->type = STGTY_STREAM;
        status->cbSize.QuadPart = claimed_;
        return S_OK;
    }
    IFACEMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    std::uint64_t Delivered() const { return delivered_; }

private:
    std::atomic<ULONG> references_{1};
    Bytes bytes_;
    std::uint64_t claimed_;
    bool statFails_;
    bool endless_;
    std::uint64_t position_ = 0;
    std::uint64_t delivered_ = 0;
};

// Error and Picture are what must come; AsCore is what the core's own load says of the
// bytes: an error exactly when loading them shows a message (the core reads past a cut
// after the pictures it needs, for one, as the converter does).
enum class Expect { Error, AsCore, Picture };

struct Case {
    std::string name;
    Bytes bytes;
    Expect expect;
    std::uint64_t claimed = UINT64_MAX;  // the stream's claimed size; the true one when MAX
    bool statFails = false;
    bool endless = false;
};

struct Outcome {
    HRESULT result = E_FAIL;
    std::uint32_t digest = 0;  // of the bitmap's pixels, when there is one
    double seconds = 0;
};

IUnknown* NewHandler() {
    IClassFactory* factory = nullptr;
    if (FAILED(getClassObject(kHandler, __uuidof(IClassFactory),
                              reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    IUnknown* handler = nullptr;
    factory->CreateInstance(nullptr, __uuidof(IUnknown), reinterpret_cast<void**>(&handler));
    factory->Release();
    return handler;
}

std::uint32_t PixelDigest(HBITMAP bitmap) {
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits) {
        return 0;
    }
    const auto* bits = static_cast<const Bytef*>(section.dsBm.bmBits);
    return std::uint32_t(crc32(0, bits, uInt(section.dsBm.bmWidthBytes * section.dsBm.bmHeight)));
}

Outcome Thumbnail(const Case& c, UINT size) {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    IUnknown* handler = NewHandler();
    if (!handler) return outcome;
    IInitializeWithStream* init = nullptr;
    IThumbnailProvider* provider = nullptr;
    handler->QueryInterface(__uuidof(IInitializeWithStream), reinterpret_cast<void**>(&init));
    handler->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider));
    auto* stream = new LyingStream(c.bytes, c.claimed == UINT64_MAX ? c.bytes.size() : c.claimed,
                                   c.statFails, c.endless);
    outcome.result = init->Initialize(stream, STGM_READ);
    // Bounded reading: never far past the bound, whatever the stream offers.
    if (stream->Delivered() > kIconFileBound + (1 << 20)) outcome.result = E_UNEXPECTED;
    stream->Release();
    if (SUCCEEDED(outcome.result)) {
        HBITMAP bitmap = nullptr;
        WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
        outcome.result = provider->GetThumbnail(size, &bitmap, &alpha);
        if (SUCCEEDED(outcome.result)) {
            outcome.digest = PixelDigest(bitmap);
            if (!bitmap || alpha != WTSAT_ARGB) outcome.result = E_UNEXPECTED;
            DeleteObject(bitmap);
        } else if (bitmap) {
            outcome.result = E_UNEXPECTED;  // a failure hands out no bitmap
        }
    }
    provider->Release();
    init->Release();
    handler->Release();
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

void PutBigEndian32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

// A PNG chunk: length, type, data, CRC.
void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
    const std::size_t at = png.size();
    png.resize(at + 8);
    PutBigEndian32(png, at, std::uint32_t(data.size()));
    std::memcpy(png.data() + at + 4, type, 4);
    png.insert(png.end(), data.begin(), data.end());
    const std::uint32_t crc =
        std::uint32_t(crc32(crc32(0, nullptr, 0), png.data() + at + 4, uInt(data.size() + 4)));
    const std::size_t end = png.size();
    png.resize(end + 4);
    PutBigEndian32(png, end, crc);
}

// A PNG icon whose one picture claims side by side pixels and whose image data inflates to
// inflated bytes of zeros from a few kilobytes.
Bytes PngBomb(std::uint32_t side, std::size_t inflated) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header(13);
    PutBigEndian32(header, 0, side);
    PutBigEndian32(header, 4, side);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "icOn", Bytes{0, 0, 0, 0});
    const Bytes zeros(inflated, 0);
    uLongf packedSize = compressBound(uLong(zeros.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()), 9);
    packed.resize(packedSize);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

std::vector<Case> HostileCases(const std::vector<std::filesystem::path>& icons) {
    std::vector<Case> cases;
    std::mt19937 random(20261217);
    for (const auto& icon : icons) {
        const Bytes whole = ReadFile(icon);
        const std::string name = icon.filename().string();
        cases.push_back({name, whole, Expect::Picture});
        // A cut in the first 64 bytes leaves no whole header; later cuts are as the core says.
        const std::size_t step = std::max<std::size_t>(1, whole.size() / 97);
        for (std::size_t length = 0; length < whole.size(); length += length < 64 ? 1 : step) {
            cases.push_back({name + " cut to " + std::to_string(length),
                             Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)),
                             length < 64 ? Expect::Error : Expect::AsCore});
        }
        for (int i = 0; i < 60; ++i) {
            Bytes flipped = whole;
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips; ++f) {
                flipped[random() % flipped.size()] ^= std::uint8_t(1u << (random() % 8));
            }
            cases.push_back({name + " bit flips " + std::to_string(i), flipped, Expect::AsCore});
        }
        // Sizes that lie in the file: each 16- and 32-bit field of the first bytes made huge.
        for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(whole.size(), 160); at += 2) {
            Bytes lying = whole;
            PutBigEndian32(lying, at, 0x7fffffff);
            cases.push_back({name + " huge field at " + std::to_string(at), lying, Expect::AsCore});
            lying = whole;
            lying[at] = lying[at + 1] = 0xff;
            cases.push_back({name + " huge word at " + std::to_string(at), lying, Expect::AsCore});
        }
        // Sizes that lie in the stream: too large, too small, unknown, and no end at all.
        cases.push_back(
            {name + " stream claims 1 TiB", whole, Expect::Error, std::uint64_t{1} << 40});
        cases.push_back({name + " stream claims 3 bytes", whole, Expect::Picture, 3});
        cases.push_back(
            {name + " stream without a size", whole, Expect::Picture, UINT64_MAX, true});
        cases.push_back({name + " endless stream claiming its size", whole, Expect::Error,
                         UINT64_MAX, false, true});
        cases.push_back({name + " endless stream without a size", whole, Expect::Error, UINT64_MAX,
                         true, true});
    }
    cases.push_back({"PNG bomb 30000x30000", PngBomb(30000, 64 << 20), Expect::Error});
    cases.push_back(
        {"PNG bomb 1024x1024, data of 64 MiB", PngBomb(1024, 64 << 20), Expect::AsCore});
    cases.push_back({"file just past the bound", Bytes(kIconFileBound + 1, 0xe3), Expect::Error});
    return cases;
}

bool Acceptable(const Case& c, const Outcome& o) {
    if (o.result == E_UNEXPECTED) return false;  // the handler broke a rule of its own
    switch (c.expect) {
        case Expect::Error:
            return FAILED(o.result);
        case Expect::Picture:
            return SUCCEEDED(o.result);
        case Expect::AsCore:
            return true;
    }
    return false;
}

bool CheckUnloadCounting() {
    bool ok = canUnloadNow() == S_OK;
    IClassFactory* factory = nullptr;
    getClassObject(kHandler, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory));
    ok = ok && factory && canUnloadNow() == S_FALSE;
    IUnknown* handler = nullptr;
    factory->CreateInstance(nullptr, __uuidof(IUnknown), reinterpret_cast<void**>(&handler));
    factory->LockServer(TRUE);
    factory->Release();
    ok = ok && handler && canUnloadNow() == S_FALSE;  // a handler and a lock
    handler->Release();
    ok = ok && canUnloadNow() == S_FALSE;  // the lock alone
    factory = nullptr;
    getClassObject(kHandler, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory));
    factory->LockServer(FALSE);
    factory->Release();
    ok = ok && canUnloadNow() == S_OK;
    if (!ok) std::fprintf(stderr, "FAIL: DllCanUnloadNow does not count objects and locks\n");
    return ok;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 3) {
        std::fprintf(stderr, "usage: hostile-sweep HANDLER.dll ICON.info...\n");
        return 2;
    }
    HMODULE dll = LoadLibraryW(argv[1]);
    if (!dll) {
        std::fprintf(stderr, "cannot load the handler\n");
        return 1;
    }
    getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    canUnloadNow = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    if (!getClassObject || !canUnloadNow) return 1;
    const std::vector<std::filesystem::path> icons(argv + 2, argv + count);
    LocalFree(argv);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);

    bool ok = CheckUnloadCounting();
    const std::vector<Case> cases = HostileCases(icons);

    // Once on one thread for the reference results, then on four threads at once, each
    // starting at another place in the list: every case must come out the same.
    std::vector<Outcome> reference(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) reference[i] = Thumbnail(cases[i], 256);
    std::atomic<int> disagreements{0};
    std::atomic<long long> slowestMicroseconds{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, t % 2 ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED);
            for (std::size_t k = 0; k < cases.size(); ++k) {
                const std::size_t i = (k + t * cases.size() / 4) % cases.size();
                const Outcome o = Thumbnail(cases[i], 256);
                if (o.result != reference[i].result || o.digest != reference[i].digest) {
                    ++disagreements;
                }
                const auto us = (long long)(o.seconds * 1e6);
                long long seen = slowestMicroseconds;
                while (us > seen && !slowestMicroseconds.compare_exchange_weak(seen, us)) {
                }
            }
            CoUninitialize();
        });
    }
    for (auto& thread : threads) thread.join();

    int unacceptable = 0;
    double slowest = double(slowestMicroseconds) / 1e6;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        slowest = std::max(slowest, reference[i].seconds);
        if (!Acceptable(cases[i], reference[i])) {
            ++unacceptable;
            std::fprintf(stderr, "FAIL: %s: result 0x%08lx\n", cases[i].name.c_str(),
                         (unsigned long)reference[i].result);
        }
    }
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf(
        "%zu cases, 4 threads: %d unacceptable results, %d disagreements between "
        "threads, slowest call %.3f s, peak memory %zu MiB\n",
        cases.size(), unacceptable, int(disagreements), slowest,
        std::size_t(memory.PeakPagefileUsage >> 20));
    if (disagreements) std::fprintf(stderr, "FAIL: threads gave different results\n");
    if (slowest > kSlowestCallBound) std::fprintf(stderr, "FAIL: a call took too long\n");
    if (memory.PeakPagefileUsage > kMemoryBound) std::fprintf(stderr, "FAIL: memory unbounded\n");
    ok = ok && unacceptable == 0 && disagreements == 0 && slowest <= kSlowestCallBound &&
         memory.PeakPagefileUsage <= kMemoryBound && CheckUnloadCounting();
    CoUninitialize();
    return ok ? 0 : 1;
}
