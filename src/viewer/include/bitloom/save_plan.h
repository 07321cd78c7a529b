// The one planning step of every save: from the name and file type chosen in a save dialog
// to the name that will be written, its format, and whether to ask before replacing a file
// of that name. The save dialogs and the save flow all plan through it.
#pragma once

#include <bitloom/save_dialog.h>

#include <filesystem>
#include <optional>

namespace bitloom {

struct SavePlan {
    std::filesystem::path path;  // the chosen name with the extension of the file type
    const FileType* type = nullptr;
    // A file (not a folder) of that name exists and nobody has agreed to replace it yet.
    bool askBeforeReplacing = false;
};

// chosenNameConfirmed: the dialog has already asked about replacing the name it reports
// (a dialog with its own overwrite question), so only a name the fix-up changed is asked
// about. Nothing for a file type index outside 1 to 4.
std::optional<SavePlan> PlanSave(const SaveDialogResult& chosen, bool chosenNameConfirmed);

}  // namespace bitloom
