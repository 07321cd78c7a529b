#include <bitloom/viewer_boxes.h>

#include <bitloom/registration.h>

namespace bitloom {

namespace {

// The registration's failures appear as the window's plain boxes, without an icon.
class RegistrationBoxes final : public RegistrationMessages {
public:
    explicit RegistrationBoxes(MessageOwner& owner) : owner_(owner) {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        owner_.ShowMessage(text, caption, MessageKind::Plain);
    }

private:
    MessageOwner& owner_;
};

}  // namespace

int RegisterInfoFileTypeWithBoxes(MessageOwner& owner) {
    RegistrationBoxes boxes(owner);
    return RegisterInfoFileType(boxes);
}

}  // namespace bitloom
