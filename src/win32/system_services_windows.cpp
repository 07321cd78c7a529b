#include "system_services.h"

#include "resource.h"
#include "wide_text.h"

#include <bitloom/alpha.h>
#include <bitloom/file_names.h>
#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>

#include <commdlg.h>
#include <shellapi.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace bitloom {

namespace {

// Long paths: the dialogs write the whole name into this many characters.
constexpr std::size_t kNameCharacters = 32768;

// "A|a|B|b||" as the dialogs want it: parts ended by zeros, the list by an empty part.
std::wstring DialogFilter(const std::string& filter) {
    std::wstring parts = Wide(filter);
    for (wchar_t& c : parts) {
        if (c == L'|') c = L'\0';
    }
    return parts;
}

std::string LastSystemError() {
    return files::SystemErrorText({int(GetLastError()), files::WindowsErrorCategory()});
}

// The folder the bundled page is written to, once it has been.
std::optional<std::filesystem::path> helpCopyFolder;

// The bundled help page, written out where the browser can read it; on failure, why not.
std::optional<std::filesystem::path> BundledHelpPage(HINSTANCE instance, std::string& why) {
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(IDR_HELP_PAGE), MAKEINTRESOURCEW(10));
    HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(bytes != nullptr ? GetTempPathW(DWORD(temp.size()), temp.data()) : 0);
    if (temp.empty()) {
        why = LastSystemError();
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(temp) / L"Bitloom";
    std::filesystem::create_directories(folder, error);
    helpCopyFolder = folder;
    const std::filesystem::path page = folder / L"index.html";
    std::ofstream out(page, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(SizeofResource(instance, resource)));
    out.close();
    if (!out) {
        why = files::SystemErrorText(error ? error : std::make_error_code(std::errc::io_error));
        return std::nullopt;
    }
    return page;
}

// The settings the open and the save dialog share: the first file type chosen, the name
// field backed by name, and an existing folder required. The strings must outlive the dialog.
OPENFILENAMEW FileDialog(HWND owner, const std::wstring& filter, std::wstring& name,
                         const std::wstring& title, DWORD moreFlags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | moreFlags;
    return dialog;
}

}  // namespace

namespace {

// The open dialog with one file type: its description, then the pattern.
std::optional<std::filesystem::path> AskForFile(HWND owner, ViewerText title,
                                                ViewerText description, const char* pattern,
                                                const std::filesystem::path& folder) {
    std::wstring name(kNameCharacters, L'\0');
    const std::wstring shownTitle = Wide(Text(title));
    const std::wstring filter = DialogFilter(std::string(Text(description)) + "|" + pattern + "||");
    OPENFILENAMEW dialog = FileDialog(owner, filter, name, shownTitle, 0);
    const std::wstring start = folder.native();
    if (!start.empty()) dialog.lpstrInitialDir = start.c_str();
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    name.resize(wcsnlen(name.c_str(), name.size()));
    return std::filesystem::path(name);
}

}  // namespace

std::optional<std::filesystem::path> AskForIconFile(HWND owner,
                                                    const std::filesystem::path& folder) {
    return AskForFile(owner, ViewerText::OpenTitle, ViewerText::OpenFilter, "*.info", folder);
}

std::optional<std::filesystem::path> AskForPaletteFile(HWND owner,
                                                       const std::filesystem::path& folder) {
    return AskForFile(owner, ViewerText::PaletteOpenTitle, ViewerText::PaletteFilter, "*.gpl",
                      folder);
}

std::optional<std::filesystem::path> AskForPictureFile(HWND owner,
                                                       const std::filesystem::path& folder) {
    return AskForFile(owner, ViewerText::PictureOpenTitle, ViewerText::PictureFilter,
                      "*.png;*.bmp;*.tif;*.tiff;*.jpg;*.jpeg", folder);
}

std::optional<std::filesystem::path> AskForIconName(HWND owner, const std::filesystem::path& icon) {
    std::wstring chosen = icon.filename().wstring();
    chosen.resize(kNameCharacters, L'\0');
    const std::wstring title = Wide(Text(ViewerText::SaveIconTitle));
    const std::wstring filter =
        DialogFilter(std::string(Text(ViewerText::OpenFilter)) + "|*.info||");
    OPENFILENAMEW dialog = FileDialog(owner, filter, chosen, title, OFN_OVERWRITEPROMPT);
    dialog.lpstrDefExt = L"info";
    const std::wstring start = icon.parent_path().native();
    if (!start.empty()) dialog.lpstrInitialDir = start.c_str();
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    chosen.resize(wcsnlen(chosen.c_str(), chosen.size()));
    return std::filesystem::path(chosen);
}

SaveDialogResult WindowsSaveDialog::Run(const std::string& title, const std::string& defaultName,
                                        const std::string& filter) {
    title_ = Wide(title);
    std::wstring name = Wide(defaultName);
    name.resize(kNameCharacters, L'\0');
    const std::wstring filters = DialogFilter(filter);
    OPENFILENAMEW dialog = FileDialog(owner_, filters, name, title_, OFN_OVERWRITEPROMPT);
    if (!GetSaveFileNameW(&dialog)) return {};
    name.resize(wcsnlen(name.c_str(), name.size()));

    SaveDialogResult result;
    result.confirmed = true;
    result.path = Utf8(name);
    result.fileTypeIndex = int(dialog.nFilterIndex);
    const FileNameExtension extension = ExtensionOfPath(result.path);
    if (extension.position <= std::numeric_limits<std::uint16_t>::max()) {
        result.extension = extension.extension;
        result.extensionPosition = std::uint16_t(extension.position);
    }
    return result;
}

bool WindowsSaveDialog::ConfirmReplace(const std::string& path) {
    const std::wstring question = Wide(Filled(Text(ViewerText::ReplaceQuestion), {path}));
    return MessageBoxW(owner_, question.c_str(), title_.c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void CopyToClipboard(HWND owner, const Bitmap& bitmap) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 4;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPV5HEADER) + pixelBytes);
    if (dib == nullptr) return;
    auto* header = static_cast<BITMAPV5HEADER*>(GlobalLock(dib));
    std::memset(header, 0, sizeof(*header));
    header->bV5Size = sizeof(*header);
    header->bV5Width = width;
    header->bV5Height = height;  // bottom row first, as every reader of the format expects
    header->bV5Planes = 1;
    header->bV5BitCount = 32;
    header->bV5Compression = BI_BITFIELDS;
    header->bV5SizeImage = DWORD(pixelBytes);
    header->bV5RedMask = 0x00FF0000;
    header->bV5GreenMask = 0x0000FF00;
    header->bV5BlueMask = 0x000000FF;
    header->bV5AlphaMask = 0xFF000000;
    header->bV5CSType = 0x73524742;  // LCS_sRGB, 'sRGB'
    header->bV5Intent = LCS_GM_IMAGES;
    auto* pixels = reinterpret_cast<std::uint8_t*>(header + 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::size_t(height - 1 - y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const auto [red, green, blue, alpha] = StraightRgba(bitmap, x, y);
            row[4 * x] = blue;
            row[4 * x + 1] = green;
            row[4 * x + 2] = red;
            row[4 * x + 3] = alpha;
        }
    }
    GlobalUnlock(dib);

    HGLOBAL png = nullptr;
    try {
        // Without the PNG form the DIB alone still carries the picture.
        const Result<EncodedFile> file =
            PngEncoder(PngOptions{PngAlpha::Keep, PngLayout::Compact}).Encode(bitmap);
        if (file) png = GlobalAlloc(GMEM_MOVEABLE, file->size());
        if (png != nullptr) {
            std::memcpy(GlobalLock(png), file->data(), file->size());
            GlobalUnlock(png);
        }
    } catch (const std::exception&) {
        // Nor when memory runs out.
    }

    if (!OpenClipboard(owner)) {
        GlobalFree(dib);
        if (png != nullptr) GlobalFree(png);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_DIBV5, dib) == nullptr) GlobalFree(dib);
    if (png != nullptr && SetClipboardData(RegisterClipboardFormatW(L"PNG"), png) == nullptr) {
        GlobalFree(png);
    }
    CloseClipboard();
}

std::filesystem::path ProgramFolder() {
    return files::ModuleFilePath(nullptr).parent_path();
}

std::optional<std::string> OpenHelp(HINSTANCE instance, HWND owner,
                                    std::optional<std::filesystem::path> page) {
    std::error_code error;
    if (const auto installed = ProgramFolder() / L"help" / L"index.html";
        !page && std::filesystem::is_regular_file(installed, error)) {
        page = installed;
    }
    std::string why;
    if (!page) page = BundledHelpPage(instance, why);
    if (!page) return why;
    // No box of the shell's own: the window says what went wrong.
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof(open);
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.hwnd = owner;
    open.lpVerb = L"open";
    const std::wstring file = page->wstring();
    open.lpFile = file.c_str();
    open.nShow = SW_SHOWNORMAL;
    // Some of the system's texts name the file as "%1".
    if (!ShellExecuteExW(&open)) return Filled(LastSystemError(), {files::TextFromPath(*page)});
    return std::nullopt;
}

void RemoveHelpCopy() {
    if (!helpCopyFolder) return;
    std::error_code error;
    std::filesystem::remove_all(*helpCopyFolder, error);
    helpCopyFolder.reset();
}

}  // namespace bitloom
