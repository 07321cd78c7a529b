#include "inputs.h"

#include "folders.h"
#include "stop_signals.h"

#include <bitloom/file_names.h>
#include <bitloom/icon_name.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& input) {
    std::error_code error;
    return fs::is_directory(files::PathFromText(input), error);
}

// The name a given folder is known by: its last name, also when it is given as "." or with
// a trailing separator; none for the root.
fs::path NameOfFolder(const std::string& input) {
    std::error_code error;
    fs::path path = fs::absolute(files::PathFromText(input), error).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    return path.filename();
}

}  // namespace

InputWalker::InputWalker(std::vector<std::string> inputs, bool recursive,
                         std::optional<fs::path> outputRoot)
    : inputs_(std::move(inputs)), recursive_(recursive), outputRoot_(std::move(outputRoot)) {
    if (recursive_ && outputRoot_)
        folderPerInput_ = std::count_if(inputs_.begin(), inputs_.end(), IsFolder) > 1;
}

fs::path InputWalker::OutputFolderFor(const fs::path& file, const fs::path& relative) const {
    if (outputRoot_) return *outputRoot_ / relative;
    return file.parent_path();
}

InputEntry InputWalker::EntryForGivenPath(const std::string& input) {
    const fs::path path = files::PathFromText(input);
    InputEntry entry{input, OutputFolderFor(path, {}), {}};
    std::error_code error;
    if (fs::is_directory(path, error)) {
        entry.error = "Is a folder; use -r to " + work_ + " the icons in it";
    }
    return entry;
}

std::optional<InputEntry> InputWalker::PushFolder(const fs::path& path, const fs::path& relative) {
    // An entry's path is the folder joined with a name, as the path library joins them (one
    // separator, none added after a trailing one); joined once here with a one-letter name.
    Folder folder{relative, files::TextFromPath(path / "x"), {}, {}, 0};
    folder.entryPrefix.pop_back();
    const FolderReading reading = ReadFolder(path, folder.entryPrefix, [&](FolderEntry&& entry) {
        if (!entry.error.empty()) {
            folder.names.push_back({std::move(entry.name), false, std::move(entry.error)});
        } else if (entry.folder) {
            folder.names.push_back({std::move(entry.name), true, {}});
        } else if (IsIconFileName(entry.name)) {
            folder.names.push_back({std::move(entry.name), false, {}});
        }
    });
    const auto cannotRead = [&](int error) {
        return InputEntry{files::TextFromPath(path),
                          {},
                          "Cannot read folder: " + std::generic_category().message(error)};
    };
    if (reading.openError) return cannotRead(reading.openError);
    std::optional<InputEntry> failure;
    if (reading.readError) failure = cannotRead(reading.readError);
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
            std::string path = top.entryPrefix + name.name;
            if (!name.error.empty()) return InputEntry{std::move(path), {}, name.error};
            if (name.folder) {
                if (auto failure = PushFolder(files::PathFromText(path),
                                              top.relative / files::PathFromText(name.name)))
                    return failure;
                continue;
            }
            // The same for every icon in the folder.
            if (!top.outputFolder)
                top.outputFolder = OutputFolderFor(files::PathFromText(path), top.relative);
            return InputEntry{std::move(path), *top.outputFolder, {}};
        }
        if (nextInput_ == inputs_.size()) return std::nullopt;
        const std::string& input = inputs_[nextInput_++];
        if (recursive_ && IsFolder(input)) {
            const fs::path relative = folderPerInput_ ? NameOfFolder(input) : fs::path();
            if (auto failure = PushFolder(files::PathFromText(input), relative)) return failure;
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
