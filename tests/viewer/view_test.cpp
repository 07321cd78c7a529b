// Zoom steps and fitting, and the view settings over a store.
#include <bitloom/file_names.h>
#include <bitloom/viewer_view.h>

#include <gtest/gtest.h>

#include <map>

namespace bitloom {
namespace {

TEST(ZoomTest, FitTakesTheLargestWholeMultipleOrTheReductionThatFits) {
    // The tighter side decides: 170/16 is about 10.6 and 165/16 about 10.3, so the whole multiple
    // is 10. Below 1 the ratio is not rounded: a width of 200 in 100 gives 0.5.
    EXPECT_EQ(FitScale(16, 16, 170, 165), 10.0);
    EXPECT_EQ(FitScale(16, 8, 40, 100), 2.0);
    EXPECT_EQ(FitScale(200, 100, 100, 100), 0.5);
    // A zero picture or area size has no meaningful ratio, so the scale falls back to 1.0.
    EXPECT_EQ(FitScale(0, 10, 100, 100), 1.0);
    EXPECT_EQ(FitScale(10, 10, 0, 100), 1.0);
}

TEST(ZoomTest, StepsGoFromTheScaleShown) {
    struct Case {
        const char* why;
        int zoom;
        double shown;
        int in;
        int out;
    };
    // A fitted zoom carries no step number, so the steps start from the shown scale: 2.5 goes up
    // to 3 and down to 2. Where no step lies in that direction the zoom passed in comes back, so a
    // fitted view at 10x stays fitted instead of dropping to 8x on zooming in.
    const Case cases[] = {
        {"whole steps", 3, 3.0, 4, 2},
        {"at the limits", kMaxZoom, 8.0, kMaxZoom, 7},
        {"at 1x", kMinZoom, 1.0, 2, kMinZoom},
        {"fitted at 3x", kFitZoom, 3.0, 4, 2},
        {"fitted at 10x: no step above, 8x below", kFitZoom, 10.0, kFitZoom, kMaxZoom},
        {"fitted at 8x", kFitZoom, 8.0, kFitZoom, 7},
        {"fitted reduced", kFitZoom, 0.5, kMinZoom, kFitZoom},
        {"fitted at 2.5x", kFitZoom, 2.5, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ZoomedIn(c.zoom, c.shown), c.in);
        EXPECT_EQ(ZoomedOut(c.zoom, c.shown), c.out);
    }
}

// Keeps numbers and texts in two public maps, so a test can check the raw stored form or plant
// values that saving would not produce.
class MapStore : public SettingsStore {
public:
    std::optional<int> ReadNumber(const std::string& key) const override {
        const auto found = numbers.find(key);
        // A missing key is reported as no value, which keeps it distinct from a stored zero or
        // empty text.
        if (found == numbers.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> ReadText(const std::string& key) const override {
        const auto found = texts.find(key);
        if (found == texts.end()) return std::nullopt;
        return found->second;
    }
    void WriteNumber(const std::string& key, int value) override { numbers[key] = value; }
    void WriteText(const std::string& key, const std::string& value) override {
        texts[key] = value;
    }
    std::map<std::string, int> numbers;
    std::map<std::string, std::string> texts;
};

TEST(ViewSettingsTest, KeptUnderTheirKeysAndCheckedWhenRead) {
    MapStore store;
    SaveViewSettings(store, {3, Background::Checkerboard, false, {}});
    // Literal keys and words pin the stored form. A round trip alone would still pass if saving
    // and loading were renamed together, yet settings already stored would be lost.
    EXPECT_EQ(store.numbers.at("view/zoom"), 3);
    EXPECT_EQ(store.texts.at("view/background"), "checkerboard");
    const ViewSettings read = LoadViewSettings(store);
    EXPECT_EQ(read.zoom, 3);
    EXPECT_EQ(read.background, Background::Checkerboard);

    store.numbers["view/zoom"] = kFitZoom;
    store.texts["view/background"] = "workbench";
    EXPECT_EQ(LoadViewSettings(store).zoom, kFitZoom);
    EXPECT_EQ(LoadViewSettings(store).background, Background::WorkbenchGrey);

    // Values that make no sense give the defaults.
    for (const int zoom : {9, -1, 100}) {
        // 9 is one past the largest step, 8. The bad zoom and the bad background are planted
        // together, and each must fall back by itself.
        store.numbers["view/zoom"] = zoom;
        store.texts["view/background"] = "pink";
        EXPECT_EQ(LoadViewSettings(store).zoom, kMinZoom) << zoom;
        EXPECT_EQ(LoadViewSettings(store).background, Background::White);
    }
    const MapStore empty;
    EXPECT_EQ(LoadViewSettings(empty).zoom, kMinZoom);
    EXPECT_EQ(LoadViewSettings(empty).background, Background::White);
}

TEST(ViewSettingsTest, TheDetailsPanelAndTheRenderingChoicesAreKept) {
    MapStore store;
    ViewSettings settings;
    settings.detailsShown = true;
    settings.rendering = {PaletteName::Wb13, {}, IconLayer::NewIcon, SelectedMode::Workbench};
    SaveViewSettings(store, settings);
    EXPECT_EQ(store.texts.at("render/palette"), "wb13");
    EXPECT_EQ(store.texts.at("render/layer"), "newicon");
    ViewSettings read = LoadViewSettings(store);
    EXPECT_TRUE(read.detailsShown);
    EXPECT_EQ(read.rendering, settings.rendering);

    // A palette file is kept by its name, which need not be UTF-8 on POSIX systems; Windows
    // names are Unicode.
#ifdef _WIN32
    settings.rendering.paletteFile = files::PathFromText("C:/palettes/Farben\xc3\xa4.gpl");
#else
    // The lone byte E4 is not valid UTF-8, so a conversion through Unicode text would not bring
    // this name back.
    settings.rendering.paletteFile = files::PathFromText("/palettes/Farben\xe4.gpl");
#endif
    SaveViewSettings(store, settings);
    // The palette field still says Wb13 here; a set palette file takes precedence in what is
    // stored.
    EXPECT_EQ(store.texts.at("render/palette"), "file");
    EXPECT_EQ(LoadViewSettings(store).rendering.paletteFile, settings.rendering.paletteFile);

    // Nonsense gives the defaults, which draw the pictures as they always were drawn.
    store.texts["render/palette"] = "sepia";
    store.texts["render/layer"] = "top";
    store.numbers["render/workbench_selected"] = 7;
    // Only the flag's own values count: 2 must not read as true just because it is not zero.
    store.numbers["view/details"] = 2;
    read = LoadViewSettings(store);
    EXPECT_EQ(read.rendering, Rendering{});
    EXPECT_FALSE(read.detailsShown);
    // Choosing a file without naming one also falls back to the default palette.
    store.texts["render/palette"] = "file";
    store.texts["render/palette_file"] = "";
    EXPECT_EQ(LoadViewSettings(store).rendering, Rendering{});
}

TEST(PanTest, ThePicturesMoveOnlyAsFarAsTheyReachPastTheirArea) {
    // The limit is picture size less area size: 504 - 160 = 344 and 176 - 158 = 18. It stops at 0
    // when the picture fits, and a negative area counts as 0, giving 100 and not 105.
    EXPECT_EQ(PanLimit(504, 176, 160, 158), (PanOffset{344, 18}));
    EXPECT_EQ(PanLimit(63, 22, 160, 158), (PanOffset{0, 0}));
    EXPECT_EQ(PanLimit(100, 100, -5, 0), (PanOffset{100, 100}));
    // Both areas share one offset, as far as the picture that reaches further.
    EXPECT_EQ(LargerLimit({344, 0}, {10, 18}), (PanOffset{344, 18}));

    struct Case {
        const char* why;
        PanOffset from;
        int right;
        int down;
        PanOffset limit;
        PanOffset to;
    };
    const Case cases[] = {
        {"a step inside", {16, 0}, 16, 16, {344, 18}, {32, 16}},
        {"stops at the far end", {336, 16}, 16, 16, {344, 18}, {344, 18}},
        {"stops at the near end", {8, 0}, -16, -16, {344, 18}, {0, 0}},
        {"a picture that fits stays", {0, 0}, 16, 16, {0, 0}, {0, 0}},
        {"a smaller limit pulls the offset back", {300, 18}, 0, 0, {100, 0}, {100, 0}},
        {"no overflow near the ends of int",
         {2147483600, 0},
         2147483600,
         -2147483600,
         {2147483647, 10},
         {2147483647, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The sum is clamped to between 0 and the limit on each axis: 336 + 16 = 352 becomes 344.
        // Adding 2147483600 to itself exceeds int, so the addition must not be done in plain int.
        EXPECT_EQ(Panned(c.from, c.right, c.down, c.limit), c.to);
    }
}

TEST(ZoomDisplayTest, ShowsTheZoomOrTheFittedScale) {
    EXPECT_EQ(ZoomDisplay(3, 3.0), "3\u00d7");
    EXPECT_EQ(ZoomDisplay(kFitZoom, 2.0), "Fit, 2\u00d7");
    EXPECT_EQ(ZoomDisplay(kFitZoom, 0.5), "Fit, 0.5\u00d7");
    // At most two decimals are shown, without trailing zeros.
    EXPECT_EQ(ZoomDisplay(kFitZoom, 1.0 / 3), "Fit, 0.33\u00d7");
}

TEST(FilledTest, FillsEachPlaceOnceWhateverTheValuesHold) {
    // The %2 inside the first value must survive; replacing the places one after another would
    // turn the name into "a1.info".
    EXPECT_EQ(Filled("%1 (%2 of %3)", {"a%2.info", "1", "2"}), "a%2.info (1 of 2)");
    EXPECT_EQ(Filled("%2: %1", {"x", "y"}), "y: x");
    // A percent sign without a digit, or a number with no matching value, stays as written.
    EXPECT_EQ(Filled("100% %4", {"x"}), "100% %4");
}

}  // namespace
}  // namespace bitloom
