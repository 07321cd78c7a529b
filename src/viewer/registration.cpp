#include <bitloom/viewer_boxes.h>

#include <bitloom/registration.h>

namespace bitloom {

Result<void> RegisterInfoFileTypeWithBoxes(MessageOwner& owner) {
    Result<void> registered = RegisterInfoFileType();
    // A failure shows as the window's plain box, without an icon.
    if (!registered)
        owner.ShowMessage(registered.error().message, kRegistrationCaption, MessageKind::Plain);
    return registered;
}

}  // namespace bitloom
