// The save dialog's file types by index and the rule that makes a file name's extension
// match them.
#include <bitloom/save_dialog.h>

#include <algorithm>
#include <string>

namespace bitloom {

const FileType* FileTypeForIndex(int index) {
    const auto& types = FileTypes();
    if (index < 1 || index > static_cast<int>(types.size())) return nullptr;
    return &types[static_cast<std::size_t>(index - 1)];
}

const char* SaveFilterString() {
    // Each type's description and pattern, in dialog order, and an empty pair to end.
    static const std::string filter = [] {
        std::string pairs;
        for (const FileType& type : FileTypes()) {
            pairs += type.description;
            pairs += '|';
            pairs += type.pattern;
            pairs += '|';
        }
        return pairs + '|';
    }();
    return filter.c_str();
}

FileNameExtension ExtensionOfPath(const std::string& path) {
#ifdef _WIN32
    const char* separators = "/\\";
#else
    const char* separators = "/";
#endif
    const std::size_t lastSeparator = path.find_last_of(separators);
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart || dot + 1 == path.size()) {
        return {"", path.size()};
    }
    return {path.substr(dot + 1), dot + 1};
}

std::optional<std::string> FixUpExtension(const std::string& path, std::size_t extensionPosition,
                                          const std::string& extension, int fileTypeIndex) {
    const FileType* type = FileTypeForIndex(fileTypeIndex);
    if (type == nullptr) return std::nullopt;

    // Byte-wise and case-sensitive: "Pic.BMP" does not count as a BMP name and becomes
    // "Pic.bmp".
    if (extension == type->extension) return path;

    std::string fixed = path;
    if (!extension.empty()) {
        // Drop the extension together with the "." in front of it. A position that does
        // not leave room for that "." keeps nothing of the path, and one past the end keeps
        // all of it, the way a string's left part is taken.
        const std::size_t keep = extensionPosition == 0 ? 0 : extensionPosition - 1;
        fixed.resize(std::min(keep, fixed.size()));
    }
    fixed += type->suffix;
    return fixed;
}

}  // namespace bitloom
