// A message owner that records every box and redraw the icon reader asks for.
#pragma once

#include <bitloom/icon.h>

#include <string>
#include <vector>

namespace bitloom::testing {

struct Message {
    std::string text;
    std::string caption;
    MessageKind kind;
    bool operator==(const Message&) const = default;
};

class RecordingOwner : public MessageOwner {
public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageKind kind) override {
        messages.push_back({text, caption, kind});
    }
    void RedrawPictures() override { ++redraws; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.text);
        return out;
    }
    std::vector<Message> messages;
    int redraws = 0;
};

}  // namespace bitloom::testing
