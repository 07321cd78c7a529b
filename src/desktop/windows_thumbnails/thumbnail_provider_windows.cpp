#include "thumbnail_provider_windows.h"

#include "module_windows.h"

#include <bitloom/icon_pictures.h>

#include <propsys.h>
#include <thumbcache.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace bitloom::thumbnails {

namespace {

// A file that is no icon, or a damaged one: Explorer shows no thumbnail for it.
const HRESULT kNotAnIcon = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT kTooLarge = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);

// Reads the whole stream, but never more than an icon file may hold, whatever the stream
// claims its size to be: the reads stop one byte past the bound.
HRESULT ReadWholeStream(IStream* stream, std::vector<std::uint8_t>& bytes) {
    constexpr ULONG kChunk = 64 * 1024;
    STATSTG status{};
    if (SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME))) {
        if (!IconFileSizeAllowed(status.cbSize.QuadPart)) return kTooLarge;
        bytes.reserve(static_cast<std::size_t>(status.cbSize.QuadPart));
    }
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + kChunk);
        ULONG got = 0;
        const HRESULT result = stream->Read(bytes.data() + start, kChunk, &got);
        bytes.resize(start + std::min<ULONG>(got, kChunk));
        if (FAILED(result)) return result;
        if (!IconFileSizeAllowed(bytes.size())) return kTooLarge;
        // S_FALSE or a short read is the end; so is a read that delivers nothing, which a
        // broken stream could otherwise repeat forever.
        if (result != S_OK || got < kChunk) return S_OK;
    }
}

// Makes a top-down 32-bit bitmap of picture: blue, green, red and straight alpha per pixel.
// Fully transparent pixels are black, so a host that blends the bitmap as if its colours
// were premultiplied draws nothing there either.
HRESULT MakeArgbBitmap(const Bitmap& picture, HBITMAP* bitmap) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width();
    info.bmiHeader.biHeight = -picture.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!made || !bits) return E_OUTOFMEMORY;
    auto* pixels = static_cast<std::uint8_t*>(bits);
    const std::size_t rowBytes = picture.BytesPerLine();
    CopyStraightRgba(picture, pixels, rowBytes);
    for (std::size_t i = 0; i < rowBytes * std::size_t(picture.Height()); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
        if (pixels[i + 3] == 0) pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
    }
    *bitmap = made;
    return S_OK;
}

class ThumbnailProvider final : public ComObject<IInitializeWithStream, IThumbnailProvider> {
public:
    // The bytes are read at once and the stream let go: Explorer may close the file
    // before it asks for the thumbnail.
    IFACEMETHODIMP Initialize(IStream* stream, DWORD) override {
        if (!stream) return E_INVALIDARG;
        try {
            std::vector<std::uint8_t> bytes;
            const HRESULT result = ReadWholeStream(stream, bytes);
            if (FAILED(result)) return result;
            const std::lock_guard lock(mutex_);
            if (initialized_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
            bytes_ = std::move(bytes);
            initialized_ = true;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    IFACEMETHODIMP GetThumbnail(UINT size, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override {
        if (!bitmap || !alpha) return E_POINTER;
        *bitmap = nullptr;
        *alpha = WTSAT_UNKNOWN;
        if (size < 1 || size > UINT(kMaxThumbnailSize)) return E_INVALIDARG;
        try {
            Bitmap thumbnail;
            {
                const std::lock_guard lock(mutex_);
                if (!initialized_) return E_UNEXPECTED;
                if (!DrawThumbnail(bytes_, int(size), thumbnail)) return kNotAnIcon;
            }
            const HRESULT result = MakeArgbBitmap(thumbnail, bitmap);
            if (SUCCEEDED(result)) *alpha = WTSAT_ARGB;
            return result;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    std::mutex mutex_;
    bool initialized_ = false;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

HRESULT CreateThumbnailProvider(REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* provider = new (std::nothrow) ThumbnailProvider;
    if (!provider) return E_OUTOFMEMORY;
    const HRESULT result = provider->QueryInterface(riid, object);
    provider->Release();
    return result;
}

}  // namespace bitloom::thumbnails
