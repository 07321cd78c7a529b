// Where the converter writes the pictures of one icon, and the guard against two inputs
// writing the same file in one run.
#pragma once

#include <bitloom/export.h>
#include <bitloom/result.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Remembers which names in which output folders this run has given to an input. A name is
// known by its folder's identity, so "a/X" and "alink/X" with alink a link to a are one. The
// first input (in input order) to claim a name gets it. Each claim is kept as a 64-bit digest,
// so a run over many thousands of icons stays small. Two names with one digest can only make a
// later input's claim fail: a clash may be reported that is none, but a real clash is never
// missed.
class OutputClaims {
public:
    // True when the name in that folder was free and is now claimed; false when an earlier
    // input has it.
    bool Claim(const FolderIdentity& folder, std::string_view name);
    std::size_t Count() const { return count_; }

private:
    static std::uint64_t DigestOf(const FolderIdentity& folder, std::string_view name);

    // The digests, shared out by their top byte and kept sorted in each share. A claim costs
    // a binary search and a move within one share, about a 256th of the claims (a few KiB
    // after a million icons). Growing one share never holds two copies of all the claims at
    // once, and the room it leaves is the right size for the next share to grow into.
    std::array<std::vector<std::uint64_t>, 256> shares_;
    std::size_t count_ = 0;
};

// The output folders of a run. Each is made when the plan first reaches it, so a file's
// folder has an identity before any picture is written; the folders the run made are
// remembered so those left empty (every picture in them failed, or the run was stopped)
// can be removed at the end. A folder known to hold a written file is forgotten, with the
// made folders above it, so only the folders still in doubt are remembered.
class OutputFolders {
public:
    // The identity of folder, made with any missing folders above it; or the error that says
    // why it cannot be had. With checkWritable, a folder in which no file can be made cannot
    // be had either.
    Result<FolderIdentity> Prepare(const std::filesystem::path& folder, bool checkWritable = false);
    // Tells that a file was written in folder (as given to Prepare): it and the folders
    // above it will not be empty at the end.
    void NoteWritten(const std::filesystem::path& folder);
    // Removes the folders this run made that are empty now, deepest first.
    void RemoveEmptyMadeFolders();
    // Made folders still remembered (for tests).
    std::size_t Remembered() const { return made_.size(); }

private:
    Result<FolderIdentity> Make(const std::filesystem::path& folder);
    // Forgets the made folders that hold, or lie above, a folder with a written file.
    void ForgetFilled();

    std::vector<std::string> made_;    // in the order they were made
    std::vector<std::string> filled_;  // folders written to since the last ForgetFilled
    std::filesystem::path::string_type lastWritten_;  // the folder last told to NoteWritten
    std::size_t forgetAt_ = 0;
    // The walk delivers the icons of one folder together; their folder is looked up once.
    std::optional<std::pair<std::filesystem::path, FolderIdentity>> last_;
};

}  // namespace bitloom::cli
