// Where the converter writes the pictures of one icon, and the guard against two inputs
// writing the same file in one run.
#pragma once

#include <bitloom/export.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace bitloom::cli {

enum class Picture { Unselected, Selected };
const char* PictureName(Picture picture);  // "unselected", "selected"

// The name part of an icon's outputs: the file name without a final ".info" (in any case).
// A file called just ".info" keeps its whole name so its outputs are not hidden files.
std::string OutputBaseName(const std::string& iconFileName);

// "NAME.unselected.png" and the like, in folder.
std::filesystem::path OutputPath(const std::filesystem::path& folder, const std::string& baseName,
                                 Picture picture, ImageFormat format);

// Which folder a path names, however it is spelt: its device and inode.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Remembers which output files this run has given to an input. A file is known by its
// folder's identity and its name, so "a/X.png" and "alink/X.png" with alink a link to a are
// one file. The first input (in input order) to name a file gets it. Only a 128-bit digest
// of each is kept, so a run over many thousands of icons stays small.
class OutputClaims {
public:
    // True when the name in that folder was free and is now claimed; false when an earlier
    // input has it.
    bool Claim(const FolderIdentity& folder, const std::string& name);

private:
    struct Digest {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool operator==(const Digest&) const = default;
    };
    struct DigestHash {
        std::size_t operator()(const Digest& d) const { return std::size_t(d.a ^ (d.b << 1)); }
    };
    static Digest DigestOf(std::string_view text);

    std::unordered_set<Digest, DigestHash> claimed_;
};

// The output folders of a run. Each is made when the plan first reaches it, so a file's
// folder has an identity before any picture is written; the folders the run made are
// remembered so those left empty (every picture in them failed, or the run was stopped)
// can be removed at the end.
class OutputFolders {
public:
    // The identity of folder, made with any missing folders above it; or the message that
    // says why it cannot be had.
    std::variant<FolderIdentity, std::string> Prepare(const std::filesystem::path& folder);
    // Removes the folders this run made that are empty now, deepest first.
    void RemoveEmptyMadeFolders();

private:
    std::variant<FolderIdentity, std::string> Make(const std::filesystem::path& folder);

    std::vector<std::filesystem::path> made_;  // in the order they were made
    // The walk delivers the icons of one folder together; their folder is looked up once.
    std::optional<std::pair<std::filesystem::path, FolderIdentity>> last_;
};

}  // namespace bitloom::cli
