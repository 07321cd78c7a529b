// The file type in freedesktop terms: a shared-mime-info package, icons in the hicolor theme,
// a desktop entry and the default association, below the user's XDG folders.
#pragma once

#include "file_type_writer.h"

#include <string>

namespace bitloom {

// The user's XDG folders the freedesktop writer writes below.
struct FreedesktopFolders {
    std::string dataHome;    // XDG_DATA_HOME, by default ~/.local/share
    std::string configHome;  // XDG_CONFIG_HOME, by default ~/.config

    // From the environment; a variable that is unset, empty or not an absolute path falls
    // back to its default below the home folder. Empty strings when there is no home.
    static FreedesktopFolders FromEnvironment();
};

// Icon names in the hicolor theme: the document icon under the type's icon name
// (kDocumentIconName) and the application icon under the program's name.
inline constexpr const char* kApplicationIconName = "bitloom";

// Every file is written to a temporary file first and renamed over the old one.
//  - WriteExtension: the shared-mime-info package <dataHome>/mime/packages/<identifier>.xml
//    (glob "*<extension>", magic E3 10 at offset 0), the document icon in
//    <dataHome>/icons/hicolor, then update-mime-database when it is installed.
//  - WriteType: the desktop entry <dataHome>/applications/<identifier>.desktop that starts
//    the program with the file, the default association of the type in
//    <configHome>/mimeapps.list, then update-desktop-database when it is installed.
// The description, the document icon and the open action's text have no place of their own
// here: desktops take a type's text and icon from the MIME package, which names the document
// icon installed with it, and the desktop entry carries its own texts.
class FreedesktopWriter : public FileTypeWriter {
public:
    FreedesktopWriter(std::string programPath, FreedesktopFolders folders);
    Result<void> WriteExtension(const FileAssociation& type) override;
    Result<void> WriteType(const FileAssociation& type) override;

private:
    std::string programPath;
    FreedesktopFolders folders;
};

}  // namespace bitloom
