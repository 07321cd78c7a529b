#include "output_names.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace bitloom::cli {

const char* PictureName(Picture picture) {
    return picture == Picture::Unselected ? "unselected" : "selected";
}

std::string OutputBaseName(const std::string& iconFileName) {
    static constexpr std::string_view kSuffix = ".info";
    if (iconFileName.size() <= kSuffix.size()) return iconFileName;
    const std::string_view tail(iconFileName.data() + iconFileName.size() - kSuffix.size(),
                                kSuffix.size());
    const bool isInfo = std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return isInfo ? iconFileName.substr(0, iconFileName.size() - kSuffix.size()) : iconFileName;
}

std::filesystem::path OutputPath(const std::filesystem::path& folder, const std::string& baseName,
                                 Picture picture, ImageFormat format) {
    return folder /
           (baseName + "." + PictureName(picture) + "." + FileTypeForFormat(format).extension);
}

OutputClaims::Digest OutputClaims::DigestOf(std::string_view text) {
    // Two independent 64-bit hashes: FNV-1a, and the standard library's string hash.
    std::uint64_t fnv = 0xcbf29ce484222325u;
    for (unsigned char c : text) fnv = (fnv ^ c) * 0x100000001b3u;
    return {fnv, std::uint64_t(std::hash<std::string_view>{}(text))};
}

bool OutputClaims::Claim(const FolderIdentity& folder, const std::string& name) {
    std::string key = std::to_string(folder.device) + ":" + std::to_string(folder.inode) + "/";
    key += name;
    return claimed_.insert(DigestOf(key)).second;
}

namespace {

std::optional<FolderIdentity> IdentityOf(const std::filesystem::path& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    return FolderIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

std::string CannotMake(const std::filesystem::path& folder, int error) {
    return "Cannot create folder " + folder.string() + ": " +
           std::generic_category().message(error);
}

}  // namespace

std::variant<FolderIdentity, std::string> OutputFolders::Prepare(
    const std::filesystem::path& folder) {
    if (last_ && last_->first == folder) return last_->second;
    auto prepared = Make(folder);
    if (const auto* identity = std::get_if<FolderIdentity>(&prepared))
        last_.emplace(folder, *identity);
    return prepared;
}

std::variant<FolderIdentity, std::string> OutputFolders::Make(
    const std::filesystem::path& folder) {
    // "out/" as "out", the way it is shown in messages.
    const std::filesystem::path shown =
        folder.empty() ? "." : folder.has_filename() ? folder : folder.parent_path();
    if (const auto identity = IdentityOf(shown)) return *identity;
    // Each missing folder from the top down, noting the ones made here. A link to a folder
    // on the way is followed, as it would be when writing through it.
    std::filesystem::path prefix;
    for (const auto& part : shown) {
        prefix /= part;
        if (mkdir(prefix.c_str(), 0777) == 0) {
            made_.push_back(prefix);
            continue;
        }
        const int error = errno;
        if (error == EEXIST && IdentityOf(prefix)) continue;
        return CannotMake(shown, error == EEXIST ? ENOTDIR : error);
    }
    if (const auto identity = IdentityOf(shown)) return *identity;
    return CannotMake(shown, errno ? errno : ENOTDIR);
}

void OutputFolders::RemoveEmptyMadeFolders() {
    // Only empty folders can be removed; the others stay, whatever filled them.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) rmdir(it->c_str());
    made_.clear();
    last_.reset();
}

}  // namespace bitloom::cli
