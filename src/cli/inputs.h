// Turns the INPUT arguments into icon files, one at a time and in a fixed order, so a run
// over a large tree never holds the whole list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bitloom::cli {

// One icon to work on, or an input that cannot be worked on (error set).
struct InputEntry {
    std::string path;                    // as given, or the folder given joined with the way down
    std::filesystem::path outputFolder;  // where its pictures go
    std::string error;                   // why it cannot be read, when it cannot
};

class InputWalker {
public:
    // outputRoot: the -o folder, or none to write beside each input. With recursive, a
    // folder given as input is walked depth first, names in byte order, and the icons found
    // keep their place below the folder under outputRoot. When several folders are given,
    // each keeps its own folder under outputRoot, named after it ("disk1" for "a/disk1/").
    InputWalker(std::vector<std::string> inputs, bool recursive,
                std::optional<std::filesystem::path> outputRoot);

    std::optional<InputEntry> Next();

    // What the program does with icons, for the note on a folder given without -r:
    // "convert" unless told otherwise.
    void SetWork(std::string work) { work_ = std::move(work); }

private:
    // One name in a folder: a sub-folder, an icon file, or an entry whose kind could not
    // be read (error set), which is reported rather than passed over.
    struct Name {
        std::string name;
        bool folder = false;
        std::string error;
        bool operator<(const Name& other) const { return name < other.name; }
    };
    struct Folder {
        std::filesystem::path relative;  // below the folder that was given
        std::string entryPrefix;         // an entry's path as it will be shown, less its name
        // Where the pictures of its icons go, once the first is reached.
        std::optional<std::filesystem::path> outputFolder;
        std::vector<Name> names;  // sorted
        std::size_t next = 0;
    };

    InputEntry EntryForGivenPath(const std::string& input);
    // Opens a folder for walking; an entry carrying the error when it cannot be read, or
    // when reading it stopped part way (the names read so far are still walked).
    std::optional<InputEntry> PushFolder(const std::filesystem::path& path,
                                         const std::filesystem::path& relative);
    std::filesystem::path OutputFolderFor(const std::filesystem::path& file,
                                          const std::filesystem::path& relative) const;

    std::vector<std::string> inputs_;
    std::size_t nextInput_ = 0;
    bool recursive_;
    std::optional<std::filesystem::path> outputRoot_;
    bool folderPerInput_ = false;
    std::vector<Folder> stack_;
    std::string work_ = "convert";
};

// How many entries a walker over the same inputs delivers; walks the folders once more
// but keeps nothing, so the progress display knows its total.
std::uint64_t CountInputs(const std::vector<std::string>& inputs, bool recursive);

}  // namespace bitloom::cli
