// File names as text. Messages, command lines and JSON carry file names as UTF-8 text on
// Windows and as the bytes the system knows on POSIX systems; these turn such text into a
// path and back without going through the process's code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace bitloom::files {

inline std::filesystem::path PathFromText(std::string_view text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

// A name that is not valid UTF-16 (a lone surrogate) reads with U+FFFD in its place.
std::string TextFromPath(const std::filesystem::path& path);

#ifdef _WIN32
// The path as Windows' wide functions take it: a path of MAX_PATH characters or more is made
// absolute and given the "\\?\" prefix, which lifts that limit.
std::wstring SystemPath(const std::filesystem::path& path);

// The file a loaded module (a program or a DLL; null for the running program) was loaded
// from, however long its path; empty when the system cannot say.
std::filesystem::path ModuleFilePath(void* module);

// The errno value nearest to a Windows error code, for messages in the POSIX words the
// rest of the program uses.
int ErrnoForSystemError(unsigned long error);
// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack: a folder where a file is to
// be written.
inline constexpr unsigned long kErrorDirectoryNotSupported = 336;

// Windows error codes that keep their code: message() gives the POSIX words of the nearest
// errno value (the converter says the same on every system), and each compares equal to
// that errno's std::errc. A window says them in the system's words with SystemErrorText.
const std::error_category& WindowsErrorCategory();
#endif

// A file error in the words of the system the program runs on: Windows' own text for a
// Windows error code (FormatMessageW), else the error's message.
std::string SystemErrorText(const std::error_code& error);

}  // namespace bitloom::files
