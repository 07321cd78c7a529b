// The thumbnail handler Explorer creates for each ".info" file it shows: it receives the
// file's stream (IInitializeWithStream) and draws the icon's normal picture as a 32-bit
// bitmap with alpha (IThumbnailProvider).
#pragma once

#include <windows.h>

namespace bitloom::thumbnails {

// A new handler, answering riid, or an error result (E_NOINTERFACE, E_OUTOFMEMORY).
HRESULT CreateThumbnailProvider(REFIID riid, void** object) noexcept;

}  // namespace bitloom::thumbnails
