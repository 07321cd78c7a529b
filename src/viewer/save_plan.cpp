#include <bitloom/file_names.h>
#include <bitloom/save_plan.h>

#include <bitloom/file_names.h>

#include <system_error>

namespace bitloom {

namespace {

// Whether something other than a folder already has this name. A folder is not offered
// for replacing: writing onto it fails with its own clear error.
bool ReplaceableFileExists(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

std::optional<SavePlan> PlanSave(const SaveDialogResult& chosen, bool chosenNameConfirmed) {
    // The selected file type alone decides the format; a typed extension never does.
    const FileType* type = FileTypeForIndex(chosen.fileTypeIndex);
    if (type == nullptr) return std::nullopt;
    const std::optional<std::string> fixed = FixUpExtension(chosen.path, chosen.extensionPosition,
                                                            chosen.extension, chosen.fileTypeIndex);
    if (!fixed) return std::nullopt;
    SavePlan plan;
    plan.path = files::PathFromText(*fixed);
    plan.type = type;
    const bool confirmedAlready = chosenNameConfirmed && *fixed == chosen.path;
    plan.askBeforeReplacing = !confirmedAlready && ReplaceableFileExists(plan.path);
    return plan;
}

}  // namespace bitloom
