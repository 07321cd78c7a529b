// The save flow: ask for a name and a file type, make the extension match the type, write.
#include <bitloom/file_names.h>
#include <bitloom/save_dialog.h>
#include <bitloom/save_plan.h>

namespace bitloom {

void SaveImage(SaveDialog& dialog, const std::string& title, const std::string& defaultName,
               const Bitmap& bitmap) {
    const SaveDialogResult chosen = dialog.Run(title, defaultName, SaveFilterString());
    if (!chosen.confirmed) return;

    const std::optional<SavePlan> plan = PlanSave(chosen, /*chosenNameConfirmed=*/true);
    if (!plan) return;

    // A BMP file of 0 by 0 pixels can be written, but image programs refuse it; no format
    // gets a picture without pixels from here, and nothing on disk is touched.
    RefuseEmptyPicture(bitmap, plan->type->name);

    if (plan->askBeforeReplacing && !dialog.ConfirmReplace(files::TextFromPath(plan->path))) return;

    MakeEncoder(plan->type->format)->EncodeToFile(plan->path, bitmap);
}

}  // namespace bitloom
