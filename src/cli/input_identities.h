// The files a run reads, known by their identity, so that no output of the run replaces one
// of them, whatever names lead to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

namespace bitloom::cli {

class InputIdentities {
public:
    // Notes the file that path names and, when path is a symbolic link, the link itself: an
    // output at the link's name would replace the link, and the run would read the picture.
    // A path that cannot be looked at, or names a folder, is not noted.
    void Add(const std::filesystem::path& path);
    // Whether the entry at path, not followed, is a noted file or link.
    bool Holds(const std::filesystem::path& path) const;
    bool Empty() const { return identities_.empty(); }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> identities_;  // device, inode
};

}  // namespace bitloom::cli
