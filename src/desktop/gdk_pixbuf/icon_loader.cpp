// The GdkPixbuf loader module for Amiga icons: every program that opens images through
// GdkPixbuf gets the icon's normal picture with alpha. It runs inside those programs, so no
// exception leaves it, it prints nothing, it keeps no state between loads and it holds at
// most one icon file's worth of bytes (the core's limit) per load.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "host_program.h"

#include <bitloom/icon_pictures.h>
#include <bitloom/mime_type.h>
#include <bitloom/scale.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct LoadContext {
    GdkPixbufModuleSizeFunc sizeFunc = nullptr;
    GdkPixbufModulePreparedFunc preparedFunc = nullptr;
    GdkPixbufModuleUpdatedFunc updatedFunc = nullptr;
    gpointer userData = nullptr;
    std::vector<std::uint8_t> bytes;
};

void SetError(GError** error, GdkPixbufError code, const std::string& text) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, text.c_str());
}

void SetOutOfMemory(GError** error) {
    SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Out of memory reading the icon.");
}

// The normal picture of the icon in bytes, or an empty one with the error set.
bool Decode(const std::vector<std::uint8_t>& bytes, bitloom::HostPictures& pictures,
            GError** error) {
    const bitloom::Result<void> loaded = bitloom::LoadIconPictures(bytes, pictures);
    if (loaded) return true;
    SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, loaded.error().message);
    return false;
}

// The picture as a new pixbuf with alpha, or null with the error set.
GdkPixbuf* ToPixbuf(const bitloom::Bitmap& picture, GError** error) {
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.Width(), picture.Height());
    if (!pixbuf) {
        SetOutOfMemory(error);
        return nullptr;
    }
    bitloom::CopyStraightRgba(picture, gdk_pixbuf_get_pixels(pixbuf),
                              std::size_t(gdk_pixbuf_get_rowstride(pixbuf)));
    return pixbuf;
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error) {
    auto* context = new (std::nothrow) LoadContext;
    if (!context) {
        SetOutOfMemory(error);
        return nullptr;
    }
    context->sizeFunc = sizeFunc;
    context->preparedFunc = preparedFunc;
    context->updatedFunc = updatedFunc;
    context->userData = userData;
    return context;
}

gboolean LoadIncrement(gpointer data, const guchar* buffer, guint size, GError** error) {
    auto* context = static_cast<LoadContext*>(data);
    if (!bitloom::IconFileSizeAllowed(std::uint64_t(context->bytes.size()) + size)) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, bitloom::IconFileTooLargeText());
        return FALSE;
    }
    try {
        context->bytes.insert(context->bytes.end(), buffer, buffer + size);
    } catch (...) {
        SetOutOfMemory(error);
        return FALSE;
    }
    return TRUE;
}

// The largest whole factor (at most the core's) by which the picture fits into width by height.
int LargestFactorWithin(const bitloom::Bitmap& picture, int width, int height) {
    return std::min({width / picture.Width(), height / picture.Height(), bitloom::kMaxScaleFactor});
}

// Pixel art enlarged smoothly turns to mush. When the host asks for a larger picture, the
// loader gives the largest whole multiple that fits the request, each pixel a square block,
// and leaves the rest to the host's own scaling; a request of an exact multiple is met
// exactly. When the enlargement cannot be had, the picture comes at its own size.
const bitloom::Bitmap& EnlargedForRequest(const bitloom::Bitmap& picture, int width, int height,
                                          bitloom::Bitmap& enlarged) {
    const int factor = LargestFactorWithin(picture, width, height);
    if (factor < 2) return picture;
    try {
        return bitloom::ScaleNearest(picture, factor, enlarged) ? enlarged : picture;
    } catch (...) {
        return picture;
    }
}

// The largest thumbnail a desktop asks for (the freedesktop "xx-large" thumbnail size).
constexpr int kLargestThumbnail = 1024;

// Asks the host for the size it wants the picture in; false when it wants none (it only
// wanted to know the size).
bool AskSize(const LoadContext& context, int& width, int& height) {
    context.sizeFunc(&width, &height, context.userData);
    return width > 0 && height > 0;
}

// tumbler's pixbuf plugin keeps a picture no larger than it is and takes what the loader
// gives as the thumbnail, so a small icon would stay small at every zoom. There the loader
// first offers the picture as large as the largest thumbnail, in whole multiples; tumbler
// answers with that fitted into the thumbnail it makes, and is then offered the largest
// whole multiple within that, which it takes as it is.
bool AskSizeAsTumbler(const LoadContext& context, const bitloom::Bitmap& picture, int& width,
                      int& height) {
    const int offered = LargestFactorWithin(picture, kLargestThumbnail, kLargestThumbnail);
    if (offered < 2) return AskSize(context, width, height);
    width = picture.Width() * offered;
    height = picture.Height() * offered;
    if (!AskSize(context, width, height)) return false;
    const int factor = LargestFactorWithin(picture, width, height);
    if (factor < 1 || (width == picture.Width() * factor && height == picture.Height() * factor))
        return true;
    width = picture.Width() * factor;
    height = picture.Height() * factor;
    return AskSize(context, width, height);
}

gboolean StopLoad(gpointer data, GError** error) {
    std::unique_ptr<LoadContext> context(static_cast<LoadContext*>(data));
    bitloom::HostPictures pictures;
    if (!Decode(context->bytes, pictures, error)) return FALSE;
    context->bytes = {};
    // The host may ask for another size, or for none.
    int width = pictures.normal.Width();
    int height = pictures.normal.Height();
    if (context->sizeFunc) {
        const bool wanted = bitloom::gdk_pixbuf::InsideTumbler()
                                ? AskSizeAsTumbler(*context, pictures.normal, width, height)
                                : AskSize(*context, width, height);
        if (!wanted) return TRUE;
    }
    bitloom::Bitmap enlarged;
    GdkPixbuf* pixbuf =
        ToPixbuf(EnlargedForRequest(pictures.normal, width, height, enlarged), error);
    if (!pixbuf) return FALSE;
    if (context->preparedFunc) context->preparedFunc(pixbuf, nullptr, context->userData);
    if (context->updatedFunc) {
        context->updatedFunc(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf),
                             gdk_pixbuf_get_height(pixbuf), context->userData);
    }
    g_object_unref(pixbuf);
    return TRUE;
}

GdkPixbuf* LoadFile(FILE* file, GError** error) {
    std::vector<std::uint8_t> bytes;
    try {
        std::uint8_t chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            if (!bitloom::IconFileSizeAllowed(std::uint64_t(bytes.size()) + got)) {
                SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, bitloom::IconFileTooLargeText());
                return nullptr;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        if (std::ferror(file)) {
            SetError(error, GDK_PIXBUF_ERROR_FAILED, "The icon file could not be read.");
            return nullptr;
        }
    } catch (...) {
        SetOutOfMemory(error);
        return nullptr;
    }
    bitloom::HostPictures pictures;
    if (!Decode(bytes, pictures, error)) return nullptr;
    return ToPixbuf(pictures.normal, error);
}

}  // namespace

// The two entry points GdkPixbuf looks up in the module; nothing else is exported.
extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = BeginLoad;
    module->stop_load = StopLoad;
    module->load_increment = LoadIncrement;
    module->load = LoadFile;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    // Classic, NewIcon and colour icons by their magic number. PNG icons are found by their
    // MIME type, which looks for the icon chunk further into the file than patterns reach.
    static GdkPixbufModulePattern signature[] = {
        {const_cast<gchar*>("\xe3\x10"), nullptr, 100},
        {nullptr, nullptr, 0},
    };
    static gchar* mimeTypes[] = {const_cast<gchar*>(bitloom::kAmigaIconMimeType), nullptr};
    static gchar* extensions[] = {const_cast<gchar*>("info"), nullptr};
    info->name = const_cast<gchar*>("amiga-icon");
    info->signature = signature;
    info->description = const_cast<gchar*>("Amiga icon");
    info->mime_types = mimeTypes;
    info->extensions = extensions;
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("Other");
}

}  // extern "C"
