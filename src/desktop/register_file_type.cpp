// The registration command: walks the file type table through the platform's writer and
// reports the first failure in a box.
#include <bitloom/registration.h>

namespace bitloom {

namespace {

void ShowFailure(RegistrationMessages& messages, const char* text, const std::string& keyName,
                 const std::string& detail) {
    // "%s %s": the texts end in a blank themselves, so two blanks stand before the name.
    // What could not be written, and why, follows on a line of its own.
    std::string message = std::string(text) + " " + keyName;
    if (!detail.empty()) message += "\n" + detail;
    messages.ShowMessage(message, kRegistrationCaption);
}

}  // namespace

int RegisterFileTypeTable(RegistrationMessages& messages, FileTypeWriter& writer,
                          std::span<const char* const> table) {
    for (const FileTypeGroup& group : FileTypeGroups(table)) {
        if (writer.WriteExtensionKey(group.extensionKey, group.typeKey) != 0) {
            ShowFailure(messages, kExtensionKeyError, group.extensionKey, writer.FailureDetail());
            return -1;
        }
        if (writer.WriteTypeKey(group.typeKey, group.description, group.iconIndex) != 0) {
            ShowFailure(messages, kTypeKeyError, group.typeKey, writer.FailureDetail());
            return -1;
        }
    }
    return 0;
}

int RegisterInfoFileType(RegistrationMessages& messages) {
    // The program's own file, not the current folder: the entries must name a program
    // that is there whatever folder the user happened to be in.
    return RegisterInfoFileType(messages, RunningProgramPath());
}

}  // namespace bitloom
