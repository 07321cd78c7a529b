// Where the converter writes the pictures of one icon, and the guard against two inputs
// writing the same file in one run.
#pragma once

#include <bitloom/export.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace bitloom::cli {

enum class Picture { Unselected, Selected };
const char* PictureName(Picture picture);  // "unselected", "selected"

// The name part of an icon's outputs: the file name without a final ".info" (in any case).
// A file called just ".info" keeps its whole name so its outputs are not hidden files.
std::string OutputBaseName(const std::string& iconFileName);

// "NAME.unselected.png" and the like, in folder.
std::filesystem::path OutputPath(const std::filesystem::path& folder, const std::string& baseName,
                                 Picture picture, ImageFormat format);

// Remembers which input claimed each output file in this run. The first input (in input
// order) to name a file gets it; later ones are told who has it.
class OutputClaims {
  public:
    // Empty when path is free (it is now claimed by input); otherwise the input that has it.
    std::optional<std::string> Claim(const std::filesystem::path& path, const std::string& input);

  private:
    std::unordered_map<std::string, std::string> owners_;
};

}  // namespace bitloom::cli
