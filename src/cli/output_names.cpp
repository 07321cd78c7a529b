#include "output_names.h"

#include "folders.h"

#include <bitloom/file_names.h>
#include <bitloom/icon_name.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <cerrno>
#include <system_error>

namespace bitloom::cli {

const char* PictureName(Picture picture) {
    return picture == Picture::Unselected ? "unselected" : "selected";
}

std::string OutputBaseName(const std::string& iconFileName) {
    const std::string_view stem = IconFileStem(iconFileName);
    return std::string(stem.empty() ? iconFileName : stem);
}

std::filesystem::path OutputPath(const std::filesystem::path& folder, const std::string& baseName,
                                 Picture picture, ImageFormat format) {
    return folder / files::PathFromText(baseName + "." + PictureName(picture) + "." +
                                        FileTypeForFormat(format).extension);
}

std::uint64_t OutputClaims::DigestOf(const FolderIdentity& folder, std::string_view name) {
    // FNV-1a over the folder's identity and the name, then a final mix so that names alike
    // but for their last bytes spread over the whole range.
    std::uint64_t hash = 0xcbf29ce484222325u;
    const auto add = [&hash](unsigned char c) { hash = (hash ^ c) * 0x100000001b3u; };
    for (std::uint64_t part : {folder.device, folder.inode})
        for (int shift = 0; shift < 64; shift += 8) add(static_cast<unsigned char>(part >> shift));
    for (unsigned char c : name) add(c);
    hash ^= hash >> 31;
    hash *= 0x7fb5d329728ea185u;
    hash ^= hash >> 27;
    hash *= 0x81dadef4bc2dd44du;
    return hash ^ (hash >> 33);
}

bool OutputClaims::Claim(const FolderIdentity& folder, std::string_view name) {
    const std::uint64_t digest = DigestOf(folder, name);
    std::vector<std::uint64_t>& share = shares_[digest >> 56];
    const auto at = std::lower_bound(share.begin(), share.end(), digest);
    if (at != share.end() && *at == digest) return false;
    const auto offset = at - share.begin();
    // Grown by a quarter rather than doubled, so that little room stands empty.
    if (share.size() == share.capacity()) share.reserve(share.size() + share.size() / 4 + 8);
    share.insert(share.begin() + offset, digest);
    ++count_;
    return true;
}

namespace {

// One spelling for each lexical path, so that made and written folders can be compared:
// "./out/" and "out" are both "out".
std::string Normal(const std::filesystem::path& folder) {
    std::filesystem::path normal = (folder.empty() ? "." : folder).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return files::TextFromPath(normal);
}

// "out/" as "out", the way a folder is shown in messages.
std::filesystem::path Shown(const std::filesystem::path& folder) {
    return folder.empty() ? "." : folder.has_filename() ? folder : folder.parent_path();
}

Error CannotMake(const std::filesystem::path& folder, int error) {
    return {ErrorCode::FileAccess, "Cannot create folder " + files::TextFromPath(folder) + ": " +
                                       std::generic_category().message(error)};
}

Error CannotWriteInto(const std::filesystem::path& folder, int error) {
    return {ErrorCode::FileAccess, "Cannot write into folder " + files::TextFromPath(folder) +
                                       ": " + std::generic_category().message(error)};
}

}  // namespace

Result<FolderIdentity> OutputFolders::Prepare(const std::filesystem::path& folder,
                                              bool checkWritable) {
    if (last_ && last_->first == folder) return last_->second;
    Result<FolderIdentity> prepared = Make(folder);
    if (!prepared) return prepared;
    if (checkWritable) {
        if (const int error = CanMakeFilesIn(Shown(folder)))
            return CannotWriteInto(Shown(folder), error);
    }
    last_.emplace(folder, *prepared);
    return prepared;
}

Result<FolderIdentity> OutputFolders::Make(const std::filesystem::path& folder) {
    const std::filesystem::path shown = Shown(folder);
    if (const auto identity = IdentityOfFolder(shown)) return *identity;
    // Up from the folder to the nearest one that is there, then each missing one made from
    // the top down, noting the ones made here. A link to a folder on the way is followed, as
    // it would be when writing through it.
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = shown;;) {
        const int error = MakeFolder(at);
        if (error == 0) {
            made_.push_back(Normal(at));
            break;
        }
        if (error == EEXIST && IdentityOfFolder(at)) break;
        const std::filesystem::path parent = at.parent_path();
        if (error != ENOENT || parent.empty() || parent == at)
            return CannotMake(shown, error == EEXIST ? ENOTDIR : error);
        missing.push_back(at);
        at = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const int error = MakeFolder(*it);
        if (error == 0) {
            made_.push_back(Normal(*it));
            continue;
        }
        if (error == EEXIST && IdentityOfFolder(*it)) continue;
        return CannotMake(shown, error == EEXIST ? ENOTDIR : error);
    }
    if (const auto identity = IdentityOfFolder(shown)) return *identity;
    return CannotMake(shown, errno ? errno : ENOTDIR);
}

void OutputFolders::NoteWritten(const std::filesystem::path& folder) {
    if (made_.empty()) return;
    // The icons of one folder come one after another, all with the same spelling of it.
    if (folder.native() == lastWritten_) return;
    lastWritten_ = folder.native();
    std::string normal = Normal(folder);
    if (!filled_.empty() && filled_.back() == normal) return;
    filled_.push_back(std::move(normal));
    // Forgetting looks at every remembered folder, so it waits until there are twice as many
    // as after the last time: the work stays in proportion to the folders made.
    constexpr std::size_t kLeastBeforeForgetting = 64;
    if (made_.size() + filled_.size() >= std::max(forgetAt_, kLeastBeforeForgetting)) {
        ForgetFilled();
        forgetAt_ = 2 * made_.size();
    }
}

void OutputFolders::ForgetFilled() {
    std::unordered_set<std::string> notEmpty;
    for (const auto& folder : filled_) {
        for (std::filesystem::path at = files::PathFromText(folder); !at.empty();
             at = at.parent_path()) {
            if (!notEmpty.insert(files::TextFromPath(at)).second) break;  // and those above it
            if (at == at.parent_path()) break;
        }
    }
    filled_.clear();
    std::erase_if(made_, [&](const std::string& folder) { return notEmpty.count(folder) > 0; });
}

void OutputFolders::RemoveEmptyMadeFolders() {
    ForgetFilled();
    // Only empty folders can be removed; the others stay, whatever filled them.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        RemoveFolderIfEmpty(files::PathFromText(*it));
    made_.clear();
    last_.reset();
    lastWritten_.clear();
}

}  // namespace bitloom::cli
