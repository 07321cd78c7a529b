// Zoom steps and fitting, and the view settings over a store.
#include <bitloom/viewer_view.h>

#include <gtest/gtest.h>

#include <map>

namespace bitloom {
namespace {

TEST(ZoomTest, FitTakesTheLargestWholeMultipleOrTheReductionThatFits) {
    EXPECT_EQ(FitScale(16, 16, 170, 165), 10.0);
    EXPECT_EQ(FitScale(16, 8, 40, 100), 2.0);
    EXPECT_EQ(FitScale(200, 100, 100, 100), 0.5);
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

class MapStore : public SettingsStore {
public:
    std::optional<int> ReadNumber(const std::string& key) const override {
        const auto found = numbers.find(key);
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
    SaveViewSettings(store, {3, Background::Checkerboard});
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
        store.numbers["view/zoom"] = zoom;
        store.texts["view/background"] = "pink";
        EXPECT_EQ(LoadViewSettings(store).zoom, kMinZoom) << zoom;
        EXPECT_EQ(LoadViewSettings(store).background, Background::White);
    }
    const MapStore empty;
    EXPECT_EQ(LoadViewSettings(empty).zoom, kMinZoom);
    EXPECT_EQ(LoadViewSettings(empty).background, Background::White);
}

}  // namespace
}  // namespace bitloom
