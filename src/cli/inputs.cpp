#include "inputs.h"

#include "stop_signals.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

bool IsIconFileName(const std::string& name) {
    static constexpr std::string_view kSuffix = ".info";
    if (name.size() < kSuffix.size()) return false;
    return std::equal(
        kSuffix.begin(), kSuffix.end(), name.end() - long(kSuffix.size()),
        [](char want, char c) { return std::tolower(static_cast<unsigned char>(c)) == want; });
}

InputWalker::InputWalker(std::vector<std::string> inputs, bool recursive,
                         std::optional<fs::path> outputRoot)
    : inputs_(std::move(inputs)), recursive_(recursive), outputRoot_(std::move(outputRoot)) {}

fs::path InputWalker::OutputFolderFor(const fs::path& file, const fs::path& relative) const {
    if (outputRoot_) return *outputRoot_ / relative;
    return file.parent_path();
}

InputEntry InputWalker::EntryForGivenPath(const std::string& input) {
    InputEntry entry{input, OutputFolderFor(input, {}), {}};
    std::error_code error;
    if (fs::is_directory(input, error)) {
        entry.error = "Is a folder; use -r to convert the icons in it";
    }
    return entry;
}

std::optional<InputEntry> InputWalker::PushFolder(const fs::path& path, const fs::path& relative) {
    Folder folder{path, relative, {}, 0};
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error) return InputEntry{path.string(), {}, "Cannot read folder: " + error.message()};
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        // Links to folders are not followed, so a link loop cannot make the walk endless.
        std::error_code typeError;
        const fs::file_type type = it->symlink_status(typeError).type();
        if (typeError) {
            folder.names.push_back({std::move(name), false, "Cannot read: " + typeError.message()});
        } else if (type == fs::file_type::directory) {
            folder.names.push_back({std::move(name), true, {}});
        } else if (IsIconFileName(name)) {
            folder.names.push_back({std::move(name), false, {}});
        }
    }
    std::optional<InputEntry> failure;
    if (error) failure = InputEntry{path.string(), {}, "Cannot read folder: " + error.message()};
    std::sort(folder.names.begin(), folder.names.end());
    stack_.push_back(std::move(folder));
    return failure;
}

std::optional<InputEntry> InputWalker::Next() {
    while (true) {
        if (!stack_.empty()) {
            Folder& top = stack_.back();
            if (top.next == top.names.size()) {
                stack_.pop_back();
                continue;
            }
            const Name& name = top.names[top.next++];
            const fs::path path = top.path / name.name;
            const fs::path relative = top.relative / name.name;
            if (!name.error.empty()) return InputEntry{path.string(), {}, name.error};
            if (name.folder) {
                if (auto failure = PushFolder(path, relative)) return failure;
                continue;
            }
            return InputEntry{path.string(), OutputFolderFor(path, relative.parent_path()), {}};
        }
        if (nextInput_ == inputs_.size()) return std::nullopt;
        const std::string& input = inputs_[nextInput_++];
        std::error_code error;
        if (recursive_ && fs::is_directory(input, error)) {
            if (auto failure = PushFolder(input, {})) return failure;
            continue;
        }
        return EntryForGivenPath(input);
    }
}

std::uint64_t CountInputs(const std::vector<std::string>& inputs, bool recursive) {
    InputWalker walker(inputs, recursive, std::nullopt);
    std::uint64_t count = 0;
    // A stop asked for while counting a large tree ends the count as well.
    while (!StopRequested() && walker.Next()) ++count;
    return count;
}

}  // namespace bitloom::cli
