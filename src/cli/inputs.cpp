#include "inputs.h"

#include "stop_signals.h"

#include <bitloom/icon_name.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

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

namespace {

// The kind of a folder entry, from a look at the entry itself.
struct EntryKind {
    bool folder = false;
    std::string error;  // why its kind could not be read
};

EntryKind LookAtEntry(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {false, "Cannot read: " + std::generic_category().message(errno)};
    return {S_ISDIR(status.st_mode), {}};
}

}  // namespace

std::optional<InputEntry> InputWalker::PushFolder(const fs::path& path, const fs::path& relative) {
    // An entry's path is the folder joined with a name, as the path library joins them (one
    // separator, none added after a trailing one); joined once here with a one-letter name.
    Folder folder{relative, (path / "x").string(), {}, {}, 0};
    folder.entryPrefix.pop_back();
    DIR* const stream = opendir(path.c_str());
    if (!stream) {
        return InputEntry{
            path.string(), {}, "Cannot read folder: " + std::generic_category().message(errno)};
    }
    // Most file systems tell each entry's kind as the folder is read. An entry is looked at
    // itself only where they do not, or where that look would fail and the failure is to be
    // reported: until a look inside this folder has worked (a folder that may be read but not
    // entered fails every look), and where the entry's path is too long for the system.
    bool entered = false;
    int error = 0;
    while (true) {
        errno = 0;
        const dirent* entry = readdir(stream);
        if (!entry) {
            error = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Links to folders are not followed, so a link loop cannot make the walk endless.
        EntryKind kind{entry->d_type == DT_DIR, {}};
        const bool kindKnown = entry->d_type != DT_UNKNOWN;
        const std::size_t pathLength = folder.entryPrefix.size() + name.size();
        if (!kindKnown || !entered || pathLength >= PATH_MAX) {
            kind = LookAtEntry(folder.entryPrefix + name);
            entered = entered || kind.error.empty();
        }
        if (!kind.error.empty()) {
            folder.names.push_back({std::move(name), false, std::move(kind.error)});
        } else if (kind.folder) {
            folder.names.push_back({std::move(name), true, {}});
        } else if (IsIconFileName(name)) {
            folder.names.push_back({std::move(name), false, {}});
        }
    }
    closedir(stream);
    std::optional<InputEntry> failure;
    if (error) {
        failure = InputEntry{
            path.string(), {}, "Cannot read folder: " + std::generic_category().message(error)};
    }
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
                if (auto failure = PushFolder(path, top.relative / name.name)) return failure;
                continue;
            }
            // The same for every icon in the folder.
            if (!top.outputFolder) top.outputFolder = OutputFolderFor(path, top.relative);
            return InputEntry{std::move(path), *top.outputFolder, {}};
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
