#include "thumbnail_registration.h"

namespace bitloom::thumbnails {

std::wstring ClassesKey() {
    return L"Software\\Classes";
}

std::wstring HandlerClassKey() {
    return ClassesKey() + L"\\CLSID\\" + kHandlerClassId;
}

std::wstring ThumbnailHandlerKey() {
    return ClassesKey() + L"\\" + kFileExtension + L"\\ShellEx\\" + kThumbnailHandlerKey;
}

std::vector<RegistryValue> HandlerRegistration(const std::wstring& dllPath) {
    const std::wstring server = HandlerClassKey() + L"\\InprocServer32";
    return {
        {HandlerClassKey(), L"", kHandlerName},
        {server, L"", dllPath},
        // Explorer calls from single-threaded apartments, other hosts from any thread; the
        // handler is safe in both, so no call needs marshalling.
        {server, L"ThreadingModel", L"Both"},
        {ThumbnailHandlerKey(), L"", kHandlerClassId},
    };
}

}  // namespace bitloom::thumbnails
