// The registration command: the file type of Amiga icons, written through the platform's
// writer, and the message of the first failure.
#include "file_type_writer.h"

#include <string>

namespace bitloom {

namespace {

// "%s %s" of a text that ends in a blank and the name: two blanks stand before the name.
// What could not be written, and why, follows on a line of its own.
Error Failure(const char* text, const std::string& name, const Error& step) {
    std::string message = std::string(text) + " " + name;
    if (!step.message.empty()) message += "\n" + step.message;
    return {step.code, std::move(message)};
}

}  // namespace

const FileAssociation& InfoFileAssociation() {
    static const FileAssociation type{".info", "Bitloom.info", "Amiga Icon File", 2,
                                      "&Open with Bitloom"};
    return type;
}

Result<void> RegisterFileType(FileTypeWriter& writer, const FileAssociation& type) {
    if (const Result<void> step = writer.WriteExtension(type); !step)
        return Failure("Error creating file type key ", type.extension, step.error());
    if (const Result<void> step = writer.WriteType(type); !step)
        return Failure("Error creating file type target key ", type.identifier, step.error());
    return {};
}

Result<void> RegisterInfoFileType() {
    // The program's own file, not the current folder: the entries must name a program
    // that is there whatever folder the user happened to be in.
    return RegisterInfoFileType(RunningProgramPath());
}

}  // namespace bitloom
