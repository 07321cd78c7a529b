// The thumbnailer, the GdkPixbuf loader and the Qt image plugin meet hostile input inside
// other people's programs: real icons cut short and with bits flipped, pictures of extreme
// shapes, tiny files claiming huge pictures, a file too large to be an icon. Every load must
// end with a picture or a refusal with a text, print nothing on the host's standard output or
// error, and give the same result from several threads at once. Built once with Qt 6 and all
// hosts, and once with Qt 5 and only its plugin (BITLOOM_HOST_TESTS_QT_ONLY), since one
// program cannot hold both Qts.
#ifndef BITLOOM_HOST_TESTS_QT_ONLY
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "thumbnailer.h"
#endif

#include "extreme_shapes.h"
#include "icon_handler.h"
#include "read_whole.h"

#include <bitloom/bitmap.h>
#include <bitloom/limits.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#ifndef BITLOOM_HOST_TESTS_QT_ONLY
extern "C" void fill_vtable(GdkPixbufModule* module);
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using bitloom::testing::ReadWhole;

// What a host sees of one load: the picture's size and pixels, or the refusal's text.
struct Outcome {
    bool loaded = false;
    int width = 0;
    int height = 0;
    std::string pixelsOrError;
    bool operator==(const Outcome&) const = default;
};

#ifndef BITLOOM_HOST_TESTS_QT_ONLY
void KeepPicture(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer data) {
    auto* outcome = static_cast<Outcome*>(data);
    outcome->width = gdk_pixbuf_get_width(pixbuf);
    outcome->height = gdk_pixbuf_get_height(pixbuf);
    const std::size_t length = std::size_t(gdk_pixbuf_get_rowstride(pixbuf)) * outcome->height;
    outcome->pixelsOrError.assign(reinterpret_cast<const char*>(gdk_pixbuf_get_pixels(pixbuf)),
                                  length);
}

// The loader as GdkPixbufLoader drives it, the bytes arriving in pieces of 1000.
Outcome LoadThroughGdkPixbuf(const Bytes& bytes) {
    GdkPixbufModule module{};
    fill_vtable(&module);
    Outcome outcome;
    GError* error = nullptr;
    gpointer context = module.begin_load(nullptr, KeepPicture, nullptr, &outcome, &error);
    bool ok = context != nullptr;
    for (std::size_t at = 0; ok && at < bytes.size(); at += 1000) {
        ok = module.load_increment(context, bytes.data() + at,
                                   guint(std::min<std::size_t>(1000, bytes.size() - at)), &error);
    }
    if (ok) {
        ok = module.stop_load(context, &error);
    } else if (context) {
        GError* ignored = nullptr;
        module.stop_load(context, &ignored);
        g_clear_error(&ignored);
    }
    outcome.loaded = ok;
    if (!ok) {
        outcome.pixelsOrError = error && error->domain == GDK_PIXBUF_ERROR ? error->message : "";
        g_clear_error(&error);
    }
    return outcome;
}

// The thumbnailer as the file manager's entry runs it, at 256 pixels, from a file of its own:
// the thumbnail's size and bytes, or the refusal's text.
Outcome LoadThroughThumbnailer(const Bytes& bytes) {
    static std::atomic<int> serial{0};
    // The thumbnail is synced to disk when written; in memory that costs nothing, so a sweep
    // of thousands of files takes seconds instead of minutes.
    static const fs::path folder =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string stem =
        (folder / ("bitloom-host-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
            .string();
    std::ofstream(stem + ".info", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Outcome outcome;
    const std::string error =
        bitloom::thumbnailer::WriteThumbnail(stem + ".info", 256, stem + ".png");
    outcome.loaded = error.empty();
    if (outcome.loaded) {
        const Bytes png = ReadWhole(stem + ".png");
        // The size from the PNG header; the bytes stand for the pixels.
        if (png.size() >= 24) {
            outcome.width = int(png[16]) << 24 | int(png[17]) << 16 | int(png[18]) << 8 | png[19];
            outcome.height = int(png[20]) << 24 | int(png[21]) << 16 | int(png[22]) << 8 | png[23];
        }
        outcome.pixelsOrError.assign(png.begin(), png.end());
    } else {
        outcome.pixelsOrError = error;
    }
    fs::remove(stem + ".info");
    fs::remove(stem + ".png");
    return outcome;
}
#endif

// The plugin's handler as QImageReader drives it: every image, in order.
Outcome LoadThroughQt(const Bytes& bytes) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    buffer.open(QIODevice::ReadOnly);
    bitloom::IconHandler handler;
    handler.setDevice(&buffer);
    handler.setFormat("info");
    Outcome outcome;
    const int count = handler.imageCount();
    for (int i = 0; i < count; ++i) {
        QImage image;
        if (!handler.read(&image)) return {};
        outcome.width += image.width();
        outcome.height = std::max(outcome.height, image.height());
        outcome.pixelsOrError.append(reinterpret_cast<const char*>(image.constBits()),
                                     std::size_t(image.sizeInBytes()));
    }
    outcome.loaded = count > 0;
    return outcome;
}

// Real icons of every kind, each cut short at many lengths and with single bits flipped
// (all bits of the headers, a spread of bits after them).
std::vector<Bytes> HostileVariants() {
    std::vector<Bytes> variants;
    for (const char* name :
         {"samples/planar-Eric_Gerard-New.info", "samples/NewIcons-new.info",
          "tests/data/colour/argb-readme.info", "tests/data/colour/png-check-icon-chunk.info",
          "tests/data/desktop/colour-shell.info"}) {
        const Bytes icon = ReadWhole(std::string(BITLOOM_SOURCE_DIR "/") + name);
        for (std::size_t length = 0; length < icon.size(); length += length < 128 ? 1 : 31) {
            variants.emplace_back(icon.begin(), icon.begin() + std::ptrdiff_t(length));
        }
        for (std::size_t bit = 0; bit < icon.size() * 8; bit += bit < 80 * 8 ? 1 : 61) {
            variants.push_back(icon);
            variants.back()[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        }
    }
    for (const bitloom::testing::ShapedIcon& icon : bitloom::testing::ExtremeShapeIcons()) {
        variants.push_back(icon.bytes);
    }
    variants.push_back(bitloom::testing::ZeroHeightPictureIcon());
    variants.push_back(bitloom::testing::HugeClaimIcon(16384, 1024));
    variants.push_back(bitloom::testing::HugeClaimIcon(4096, 4096));
    return variants;
}

// Runs body with the process's standard output and error going to a file; returns what
// was written there.
template <typename Body>
std::string Printed(Body body) {
    std::fflush(stdout);
    std::fflush(stderr);
    const fs::path capture =
        fs::temp_directory_path() / ("bitloom-printed-" + std::to_string(::getpid()));
    FILE* file = std::fopen(capture.c_str(), "w+");
    const int savedOut = ::dup(1);
    const int savedErr = ::dup(2);
    ::dup2(::fileno(file), 1);
    ::dup2(::fileno(file), 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    std::fclose(file);
    const Bytes printed = ReadWhole(capture.string());
    fs::remove(capture);
    return std::string(printed.begin(), printed.end());
}

// A host program's way in: GdkPixbuf's loader module or Qt's image plugin.
struct Host {
    const char* name;
    Outcome (*load)(const Bytes&);
};

void PrintTo(const Host& host, std::ostream* os) {
    *os << host.name;
}

#ifndef BITLOOM_HOST_TESTS_QT_ONLY
const Host kGdkPixbuf{"GdkPixbuf", LoadThroughGdkPixbuf};
const Host kThumbnailer{"Thumbnailer", LoadThroughThumbnailer};
#endif
const Host kQt{"Qt" QT_STRINGIFY(QT_VERSION_MAJOR), LoadThroughQt};

class HostHostileTest : public testing::TestWithParam<Host> {
protected:
    static Outcome Load(const Bytes& bytes) { return GetParam().load(bytes); }
    // QImageReader has no place for the plugin's text.
    static bool ReportsErrorTexts() { return GetParam().load != LoadThroughQt; }
};

TEST_P(HostHostileTest, EveryLoadEndsWithAPictureOrATextAndPrintsNothing) {
    const std::vector<Bytes> variants = HostileVariants();
    std::vector<Outcome> outcomes;
    const std::string printed = Printed([&] {
        for (const Bytes& bytes : variants) outcomes.push_back(Load(bytes));
    });
    EXPECT_EQ(printed, "");
    std::printf("[ sweep    ] %s: %zu files\n", GetParam().name, outcomes.size());
    int loaded = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& outcome = outcomes[i];
        if (outcome.loaded) {
            ++loaded;
            EXPECT_GT(outcome.width, 0) << "variant " << i;
            EXPECT_TRUE(bitloom::Bitmap::SizeAllowed(std::uint64_t(outcome.width),
                                                     std::uint64_t(outcome.height)))
                << "variant " << i;
        } else if (ReportsErrorTexts()) {
            EXPECT_NE(outcome.pixelsOrError, "") << "variant " << i << " refused without a text";
        }
    }
    // The sweep reaches both ends: damaged icons that still load and ones that are refused.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(std::size_t(loaded), outcomes.size());
}

TEST_P(HostHostileTest, LoadsFromSeveralThreadsAtOnceGiveTheSameResults) {
    std::vector<Bytes> variants = HostileVariants();
    variants.resize(std::min<std::size_t>(variants.size(), 600));
    std::vector<Outcome> alone;
    for (const Bytes& bytes : variants) alone.push_back(Load(bytes));
    std::vector<std::future<std::vector<Outcome>>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(std::async(std::launch::async, [&variants] {
            std::vector<Outcome> outcomes;
            for (const Bytes& bytes : variants) outcomes.push_back(Load(bytes));
            return outcomes;
        }));
    }
    for (auto& thread : threads) EXPECT_TRUE(thread.get() == alone);
}

// More bytes than an icon file may have are refused before they are all held.
TEST_P(HostHostileTest, AFileLargerThanAnIconCanBeIsRefused) {
    Bytes huge(std::size_t(bitloom::kMaxIconFileBytes) + 1, 0);
    const Bytes icon = ReadWhole(BITLOOM_SOURCE_DIR "/samples/planar-Eric_Gerard-New.info");
    std::copy(icon.begin(), icon.end(), huge.begin());
    const Outcome outcome = Load(huge);
    EXPECT_FALSE(outcome.loaded);
    if (ReportsErrorTexts()) {
        EXPECT_NE(outcome.pixelsOrError.find("larger than an icon"), std::string::npos);
    }
    // The same icon within the limit loads.
    EXPECT_TRUE(Load(icon).loaded);
}

// The two files that took hosts down or made them slow: a picture of 40 by 0 pixels, and
// pictures far larger than any icon claimed by a few bytes. Both are refused with a text;
// the largest picture the hosts read still loads.
TEST_P(HostHostileTest, EmptyAndHugePicturesAreRefusedWithATextAndTheLargestReadLoads) {
    for (const Bytes& bytes :
         {bitloom::testing::ZeroHeightPictureIcon(), bitloom::testing::HugeClaimIcon(16384, 1024),
          bitloom::testing::HugeClaimIcon(4096, 4096),
          bitloom::testing::HugeClaimIcon(1025, 1024)}) {
        const Outcome outcome = Load(bytes);
        EXPECT_FALSE(outcome.loaded) << bytes.size() << " bytes";
        if (ReportsErrorTexts()) {
            EXPECT_NE(outcome.pixelsOrError, "") << bytes.size() << " bytes";
        }
    }
    const Outcome largest = Load(bitloom::testing::HugeClaimIcon(1024, 1024));
    EXPECT_TRUE(largest.loaded);
    EXPECT_GT(largest.width, 0);
}

#ifndef BITLOOM_HOST_TESTS_QT_ONLY
INSTANTIATE_TEST_SUITE_P(Hosts, HostHostileTest, testing::Values(kGdkPixbuf, kThumbnailer, kQt),
#else
INSTANTIATE_TEST_SUITE_P(Hosts, HostHostileTest, testing::Values(kQt),
#endif
                         [](const testing::TestParamInfo<Host>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
