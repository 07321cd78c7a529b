// The DLL's counts for DllCanUnloadNow: live objects (handlers and class factories) and
// locks taken through IClassFactory::LockServer.
#pragma once

namespace bitloom::thumbnails {

void ObjectCreated();
void ObjectDestroyed();

}  // namespace bitloom::thumbnails
