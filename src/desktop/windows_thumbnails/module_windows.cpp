// The DLL's entry points: its class factory, the unload check and per-user registration.
#include "module_windows.h"

#include "thumbnail_provider_windows.h"
#include "thumbnail_registration.h"

#include <bitloom/file_names.h>

#include <windows.h>
// windows.h first: the system headers below build on it.
#include <objbase.h>

#include <atomic>
#include <new>
#include <string>

namespace bitloom::thumbnails {

namespace {

HMODULE module = nullptr;
std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

class ClassFactory final : public ComObject<IClassFactory> {
public:
    IFACEMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return CreateThumbnailProvider(riid, object);
    }
    IFACEMETHODIMP LockServer(BOOL lock) override {
        if (lock) {
            ++serverLocks;
        } else {
            --serverLocks;
        }
        return S_OK;
    }
};

// The GUID in the registry's text form.
bool IsHandlerClass(REFCLSID id) {
    CLSID handler{};
    return SUCCEEDED(CLSIDFromString(kHandlerClassId, &handler)) && IsEqualCLSID(id, handler);
}

// This DLL's own path, however long.
std::wstring ModulePath() {
    return files::ModuleFilePath(module).native();
}

LSTATUS WriteValue(const RegistryValue& value) {
    const auto bytes = DWORD((value.data.size() + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, value.key.c_str(),
                           value.name.empty() ? nullptr : value.name.c_str(), REG_SZ,
                           value.data.c_str(), bytes);
}

// The key's default value, or nothing when the key or the value is missing.
std::wstring DefaultValue(const std::wstring& key) {
    wchar_t data[64] = {};
    DWORD bytes = sizeof data - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data,
                     &bytes) != ERROR_SUCCESS) {
        return {};
    }
    return data;
}

// Removes key when nothing is left in it: no subkey and no value. The ".info\ShellEx"
// key that registration made only to hold the handler goes; one that holds anything else
// of someone else's stays.
void RemoveIfEmpty(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    const LSTATUS status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                            nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(handle);
    if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) {
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
}

std::wstring ParentKey(const std::wstring& key) {
    return key.substr(0, key.rfind(L'\\'));
}

bool RemovedOrMissing(LSTATUS status) {
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

void ObjectCreated() {
    ++liveObjects;
}

void ObjectDestroyed() {
    --liveObjects;
}

}  // namespace bitloom::thumbnails

using namespace bitloom::thumbnails;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID id, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsHandlerClass(id)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory;
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(riid, object);
    factory->Release();
    return result;
}

STDAPI DllCanUnloadNow() {
    return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE;
}

STDAPI DllUnregisterServer();

// Writes the handler's class and the ".info" type's thumbnail entry for the current user.
// A failure removes what was written.
STDAPI DllRegisterServer() {
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    for (const RegistryValue& value : HandlerRegistration(path)) {
        const LSTATUS status = WriteValue(value);
        if (status != ERROR_SUCCESS) {
            DllUnregisterServer();
            return HRESULT_FROM_WIN32(status);
        }
    }
    return S_OK;
}

// Removes the handler's class and the ".info" type's thumbnail entry when it names this
// handler; keys that held only them go too. Nothing else of the type is touched.
STDAPI DllUnregisterServer() {
    LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, HandlerClassKey().c_str());
    if (!RemovedOrMissing(status)) return HRESULT_FROM_WIN32(status);
    const std::wstring entry = ThumbnailHandlerKey();
    if (DefaultValue(entry) == kHandlerClassId) {
        status = RegDeleteTreeW(HKEY_CURRENT_USER, entry.c_str());
        if (!RemovedOrMissing(status)) return HRESULT_FROM_WIN32(status);
    }
    const std::wstring shellEx = ParentKey(entry);
    RemoveIfEmpty(shellEx);
    RemoveIfEmpty(ParentKey(shellEx));
    return S_OK;
}
