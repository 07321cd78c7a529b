#include "input_identities.h"

#include <sys/stat.h>

namespace bitloom::cli {

void InputIdentities::Add(const std::filesystem::path& path) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0 || S_ISDIR(entry.st_mode)) return;
    identities_.emplace(std::uint64_t(entry.st_dev), std::uint64_t(entry.st_ino));
    if (!S_ISLNK(entry.st_mode)) return;
    struct stat target {};
    if (stat(path.c_str(), &target) != 0 || S_ISDIR(target.st_mode)) return;
    identities_.emplace(std::uint64_t(target.st_dev), std::uint64_t(target.st_ino));
}

bool InputIdentities::Holds(const std::filesystem::path& path) const {
    if (identities_.empty()) return false;
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) return false;
    return identities_.count({std::uint64_t(entry.st_dev), std::uint64_t(entry.st_ino)}) > 0;
}

}  // namespace bitloom::cli
