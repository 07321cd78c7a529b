// Numeric ids of the viewer's dialogs, controls, window-menu commands, strings and artwork,
// and the lookups that turn an id into its text or picture.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace bitloom {

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_VIEWER_DIALOG = 103;

// Controls of the main window; every control that has an id carries it in the property
// kControlIdProperty, so it can be found by its number.
inline constexpr int IDC_EXIT = 1;  // "Exit", the dialog's OK button
inline constexpr int IDC_OPEN_ICON = 1000;
inline constexpr int IDC_UNSELECTED_PICTURE = 1001;
inline constexpr int IDC_SELECTED_PICTURE = 1002;
inline constexpr int IDC_SAVE_UNSELECTED = 1004;
inline constexpr int IDC_SAVE_SELECTED = 1005;
inline constexpr int IDC_APP_ICON = 1008;
inline constexpr int ID_HELP = 57670;
inline constexpr const char* kControlIdProperty = "controlId";

// Window-menu commands: the program's own two and the standard ones it offers.
inline constexpr unsigned IDM_ABOUTBOX = 16;
inline constexpr unsigned IDM_REGISTER_FILETYPE = 17;
inline constexpr unsigned kSysMinimize = 0xF020;
inline constexpr unsigned kSysClose = 0xF060;
inline constexpr unsigned kSysRestore = 0xF120;
// The program's ids 16 and 17 differ only in bit 0, which the usual mask 0xFFF0 drops;
// 0xFFF1 keeps them apart while still dropping the bits the system adds to its own ids.
inline constexpr unsigned kSysCommandMask = 0xFFF1;
inline constexpr const char* kSysCommandProperty = "sysCommand";

// Strings.
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_REGISTER_FILETYPE = 103;

// Artwork.
inline constexpr int IDR_MAINFRAME = 128;      // the application icon
inline constexpr int IDI_COMPUTER = 136;       // decoration: a computer case
inline constexpr int IDB_DRIVE = 137;          // decoration: a disk drive panel
inline constexpr int IDI_INFO_DOCUMENT = 140;  // the icon of ".info" files

// The text of a string id, or an empty text for an id the table does not hold.
QString LoadResourceString(int id);

// The icon of an icon id in all its sizes; a null icon for an unknown id.
QIcon LoadResourceIcon(int id);

// The picture of a bitmap id at its own size; a null pixmap for an unknown id.
QPixmap LoadResourceBitmap(int id);

// The bundled help page and the library notices of the About box, as resource URLs.
QString HelpPageUrl();
QString NoticesPageUrl();

}  // namespace bitloom
