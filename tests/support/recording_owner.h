// Records what loads said: every message in order, and how many loads ran to their end.
#pragma once

#include <bitloom/icon.h>
#include <bitloom/render.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bitloom::testing {

// A message of a load as the tests compare it: its text (its kind is recorded apart).
struct Message {
    std::string text;
    bool operator==(const Message&) const = default;
};

class RecordingOwner {
public:
    void Record(const std::vector<LoadMessage>& said, bool complete) {
        for (const LoadMessage& m : said) {
            messages.push_back({m.text});
            kinds.push_back(m.kind);
        }
        if (complete) ++redraws;
    }
    void Record(const LoadOutcome& outcome) { Record(outcome.messages, outcome.complete); }
    void Record(const RenderResult& result) { Record(result.messages, result.shown); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.text);
        return out;
    }
    std::vector<Message> messages;
    std::vector<LoadMessageKind> kinds;
    // Loads whose pictures are to be shown.
    int redraws = 0;
};

// An icon reader whose loads are recorded by an owner.
class RecordingReader {
public:
    RecordingReader(RecordingOwner& owner, Bitmap& unselected, Bitmap& selected)
        : owner_(owner), reader_(unselected, selected) {}
    void LoadIconFile(const std::filesystem::path& path) {
        owner_.Record(reader_.LoadIconFile(path));
    }
    void LoadIconData(std::span<const std::uint8_t> bytes) {
        owner_.Record(reader_.LoadIconData(bytes));
    }
    void LoadIcon(std::unique_ptr<IconSource> source) {
        owner_.Record(reader_.LoadIcon(std::move(source)));
    }
    void SetMaxPicturePixels(std::uint64_t pixels) { reader_.SetMaxPicturePixels(pixels); }
    PictureSource UnselectedSource() const { return reader_.UnselectedSource(); }
    PictureSource SelectedSource() const { return reader_.SelectedSource(); }

private:
    RecordingOwner& owner_;
    IconReader reader_;
};

// A render whose messages and showing are recorded by the owner.
inline RenderResult RecordedRender(std::span<const std::uint8_t> bytes,
                                   const RenderOptions& options, RecordingOwner& owner,
                                   Bitmap& unselected, Bitmap& selected) {
    RenderResult result = RenderIconData(bytes, options, unselected, selected);
    owner.Record(result);
    return result;
}

}  // namespace bitloom::testing

namespace bitloom::testing {

// What a reader driven step by step has said so far, for reader operations called one by one.
template <class Sequence>
class StepOwner {
public:
    explicit StepOwner(const Sequence& sequence) : sequence_(sequence) {}
    std::vector<Message> Messages() const {
        std::vector<Message> out;
        for (const LoadMessage& m : sequence_.Messages()) out.push_back({m.text});
        return out;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const LoadMessage& m : sequence_.Messages()) out.push_back(m.text);
        return out;
    }

private:
    const Sequence& sequence_;
};

}  // namespace bitloom::testing
