// The DLL's counts for DllCanUnloadNow: live objects (handlers and class factories) and
// locks taken through IClassFactory::LockServer.
#pragma once

namespace bitloom::thumbnails {

void ObjectCreated();
void ObjectDestroyed();

}  // namespace bitloom::thumbnails

#include <windows.h>
// windows.h first: the system headers below build on it.
#include <unknwn.h>

#include <atomic>

namespace bitloom::thumbnails {

// IUnknown for the DLL's objects, once: the reference count (one for its creator), the
// module's count of live objects, and QueryInterface over the interfaces the object lists
// (the first also answers for IUnknown).
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
public:
    ComObject() { ObjectCreated(); }
    virtual ~ComObject() { ObjectDestroyed(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    IFACEMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(First)) {
            *object = static_cast<First*>(this);
        } else {
            ((riid == __uuidof(Rest) ? (void)(*object = static_cast<Rest*>(this)) : void()), ...);
        }
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    IFACEMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace bitloom::thumbnails
