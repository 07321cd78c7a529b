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

namespace bitloom::cli {

enum class Picture { Unselected, Selected };
const char* PictureName(Picture picture);  // "unselected", "selected"

// The name part of an icon's outputs: the file name without a final ".info" (in any case).
// A file called just ".info" keeps its whole name so its outputs are not hidden files.
std::string OutputBaseName(const std::string& iconFileName);

// "NAME.unselected.png" and the like, in folder.
std::filesystem::path OutputPath(const std::filesystem::path& folder, const std::string& baseName,
                                 Picture picture, ImageFormat format);

// Remembers which output files this run has given to an input. The first input (in input
// order) to name a file gets it. Only a 128-bit digest of each name is kept, so a run over
// many thousands of icons stays small.
class OutputClaims {
public:
    // True when path was free and is now claimed; false when an earlier input has it.
    bool Claim(const std::filesystem::path& path);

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

}  // namespace bitloom::cli
