// The registration's failure as the window shows it: the desktop's own writer fails where it
// cannot write, and the message becomes the window's plain box.
#include <bitloom/viewer_boxes.h>

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {
namespace {

class RecordingBoxes final : public MessageOwner {
public:
    std::vector<ShownBox> boxes;
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageKind kind) override {
        boxes.push_back({text, caption, kind});
    }
};

// Sets an environment variable for the test's lifetime.
class VariableOverride {
public:
    VariableOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~VariableOverride() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(RegistrationBoxes, AFailureIsThePlainBoxWithTheRegistrationsCaption) {
    testing::TempFolder folder;
    const std::string blocker = folder / "file";
    std::ofstream(blocker) << "not a folder\n";
    const VariableOverride data("XDG_DATA_HOME", blocker + "/data");
    const VariableOverride config("XDG_CONFIG_HOME", folder / "config");

    RecordingBoxes owner;
    const Result<void> registered = RegisterInfoFileTypeWithBoxes(owner);
    ASSERT_FALSE(registered);
    const std::string message = "Error creating file type key  .info\n" + blocker +
                                "/data/mime/packages/Bitloom.info.xml: Not a directory";
    EXPECT_EQ(registered.error().message, message);
    EXPECT_EQ(owner.boxes, (std::vector<ShownBox>{{message, "Bitloom", MessageKind::Plain}}));
}

}  // namespace
}  // namespace bitloom
