// The registration command: walks the file type table through the platform's writer and
// reports the first failure in a box.
#include <bitloom/registration.h>

namespace bitloom {

namespace {

void ShowFailure(RegistrationMessages& messages, const char* text, const std::string& keyName) {
    // "%s %s": the texts end in a blank themselves, so two blanks stand before the name.
    messages.ShowMessage(std::string(text) + " " + keyName, kRegistrationCaption);
}

}  // namespace

int RegisterFileTypeTable(RegistrationMessages& messages, FileTypeWriter& writer,
                          std::span<const char* const> table) {
    for (const FileTypeGroup& group : FileTypeGroups(table)) {
        if (writer.WriteExtensionKey(group.extensionKey, group.typeKey) != 0) {
            ShowFailure(messages, kExtensionKeyError, group.extensionKey);
            return -1;
        }
        if (writer.WriteTypeKey(group.typeKey, group.description, group.iconIndex) != 0) {
            ShowFailure(messages, kTypeKeyError, group.typeKey);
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
