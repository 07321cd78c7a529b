// The window's message boxes: how one looks, and who shows them. Only the windows have
// boxes; the libraries below say what happened as data, and the viewer turns it into boxes.
#pragma once

#include <bitloom/icon.h>
#include <bitloom/icon_report.h>
#include <bitloom/result.h>

#include <string>
#include <vector>

namespace bitloom {

// How a message box looks: the reader's error box has a warning icon, the file type
// registration's boxes have none. Every box has one OK button.
enum class MessageKind { Warning, Plain };

// Who shows a window's message boxes (the window; tests record them).
class MessageOwner {
public:
    virtual ~MessageOwner() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageKind kind) = 0;
};

// One box as a window shows it.
struct ShownBox {
    std::string text;
    std::string caption;
    MessageKind kind = MessageKind::Warning;
    bool operator==(const ShownBox&) const = default;
};

// Registers the ".info" file type with the desktop; a failure shows as the owner's plain box
// with the registration's caption, and is returned too.
Result<void> RegisterInfoFileTypeWithBoxes(MessageOwner& owner);

// The boxes a load's messages make, one for each and in their order: the error box with the
// message's text.
std::vector<ShownBox> LoadBoxes(const std::vector<LoadMessage>& messages);

}  // namespace bitloom
