// Writing a file type into one system's file type database, in two steps: the extension made
// the type's, then the type described. Each platform has its writer.
#pragma once

#include <bitloom/registration.h>
#include <bitloom/result.h>

namespace bitloom {

// Each step's error says what could not be written and why ("PATH: REASON"), or has an empty
// message where the system does not tell. Steps done before a failure are not undone.
class FileTypeWriter {
public:
    virtual ~FileTypeWriter() = default;
    // Files whose names end in the type's extension are of the type.
    virtual Result<void> WriteExtension(const FileAssociation& type) = 0;
    // The type's description, document icon and open action, which starts the program.
    virtual Result<void> WriteType(const FileAssociation& type) = 0;
};

// Writes the type through the writer, the extension first; the first failure ends it, with
// the message RegisterInfoFileType describes.
Result<void> RegisterFileType(FileTypeWriter& writer, const FileAssociation& type);

}  // namespace bitloom
