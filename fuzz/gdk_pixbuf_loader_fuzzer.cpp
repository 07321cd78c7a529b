// Fuzz entry point: the GdkPixbuf loader module as GdkPixbuf drives it. Byte 0 picks the size
// of the pieces the bytes after it arrive in, byte 1 the size the host asks for (no picture,
// only its size; the picture's own size; or two or three times larger). Besides the sanitizers'
// checks it stops on what would hurt the host: a load that fails without a GdkPixbuf error and a
// text, one that succeeds without handing over a picture with alpha, or the incremental and the
// whole-file load disagreeing.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" void fill_vtable(GdkPixbufModule* module);
extern "C" void fill_info(GdkPixbufFormat* info);

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_gdk_pixbuf_loader: %s\n", what);
    std::abort();
}

struct Host {
    int request = 0;  // 0: no picture, 1: the picture's own size, n: n times larger
    int prepared = 0;
    int updated = 0;
    int width = 0;
    int height = 0;
};

void OnSize(gint* width, gint* height, gpointer data) {
    auto* host = static_cast<Host*>(data);
    *width *= host->request;
    *height *= host->request;
}

void OnPrepared(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer data) {
    auto* host = static_cast<Host*>(data);
    ++host->prepared;
    if (!gdk_pixbuf_get_has_alpha(pixbuf) || gdk_pixbuf_get_n_channels(pixbuf) != 4) {
        Fail("the picture has no alpha channel");
    }
    host->width = gdk_pixbuf_get_width(pixbuf);
    host->height = gdk_pixbuf_get_height(pixbuf);
}

void OnUpdated(GdkPixbuf*, int, int, int, int, gpointer data) {
    ++static_cast<Host*>(data)->updated;
}

void ExpectError(GError* error) {
    if (!error || error->domain != GDK_PIXBUF_ERROR || !error->message || !error->message[0]) {
        Fail("a failed load without a GdkPixbuf error and a text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t piece = 1 + data[0] % 64 * 37;
    Host host;
    host.request = data[1] % 4;
    data += 2;
    size -= 2;

    GdkPixbufModule module{};
    fill_vtable(&module);
    GdkPixbufFormat info{};
    fill_info(&info);

    GError* error = nullptr;
    gpointer context = module.begin_load(OnSize, OnPrepared, OnUpdated, &host, &error);
    if (!context) Fail("begin_load failed");
    bool ok = true;
    for (std::size_t at = 0; ok && at < size; at += piece) {
        const std::size_t length = std::min(piece, size - at);
        ok = module.load_increment(context, data + at, guint(length), &error);
    }
    if (ok) {
        ok = module.stop_load(context, &error);
    } else {
        ExpectError(error);
        g_clear_error(&error);
        module.stop_load(context, &error);  // the host always ends the load
    }
    if (!ok) {
        ExpectError(error);
        g_clear_error(&error);
    } else if (host.prepared != (host.request != 0) || host.updated != host.prepared) {
        Fail("a successful load without exactly the picture asked for");
    }

    // The whole-file entry point over the same bytes agrees.
    FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file) return 0;
    GdkPixbuf* whole = module.load(file, &error);
    std::fclose(file);
    if (!whole) {
        ExpectError(error);
        g_clear_error(&error);
    }
    if (ok != (whole != nullptr)) Fail("the whole-file load disagrees with the incremental one");
    if (whole && host.request == 1 &&
        (gdk_pixbuf_get_width(whole) != host.width ||
         gdk_pixbuf_get_height(whole) != host.height)) {
        Fail("the whole-file picture has another size");
    }
    if (whole) g_object_unref(whole);
    return 0;
}
