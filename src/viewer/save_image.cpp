// The save flow: ask for a name and a file type, make the extension match the type, write.
#include <bitloom/file_names.h>
#include <bitloom/save_dialog.h>
#include <bitloom/save_plan.h>

#include "save_failure.h"

namespace bitloom {

Result<void> SaveImage(SaveDialog& dialog, const std::string& title, const std::string& defaultName,
                       const Bitmap& bitmap) {
    const SaveDialogResult chosen = dialog.Run(title, defaultName, SaveFilterString());
    if (!chosen.confirmed) return {};

    const std::optional<SavePlan> plan = PlanSave(chosen, /*chosenNameConfirmed=*/true);
    if (!plan) return {};

    // A BMP file of 0 by 0 pixels can be written, but image programs refuse it; no format
    // gets a picture without pixels from here, and nothing on disk is touched.
    if (Result<void> has = CheckHasPixels(bitmap, plan->type->name); !has) return has;

    if (plan->askBeforeReplacing && !dialog.ConfirmReplace(files::TextFromPath(plan->path)))
        return {};

    Result<std::unique_ptr<Encoder>> encoder = MakeEncoder(plan->type->format);
    if (!encoder) return encoder.error();
    return (*encoder)->EncodeToFile(plan->path, bitmap, SaveWriteOptions());
}

}  // namespace bitloom
