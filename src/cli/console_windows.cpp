// Standard output and standard error on Windows: the console shows UTF-8 text as the
// characters it encodes (WriteConsoleW), whatever its code page; pipes and files get the
// bytes as they are, with no "\r\n" put in.
#include "console.h"

#include <bitloom/file_names.h>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace bitloom::cli {
namespace {

HANDLE HandleOf(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

int WriteBytes(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        const DWORD ask = text.size() > (1u << 30) ? DWORD(1u << 30) : DWORD(text.size());
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), ask, &written, nullptr))
            return files::ErrnoForSystemError(GetLastError());
        if (written == 0) return ENOSPC;
        text.remove_prefix(written);
    }
    return 0;
}

// How many bytes at the end of text begin a UTF-8 sequence that the text does not finish.
std::size_t UnfinishedTail(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xc0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

int WriteCharacters(HANDLE handle, std::string_view text) {
    if (text.empty()) return 0;
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (size <= 0) return EILSEQ;
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    // Older consoles take a limited number of characters at once.
    constexpr std::size_t kChunk = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        const std::size_t ask = std::min(kChunk, wide.size() - at);
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + at, DWORD(ask), &written, nullptr))
            return files::ErrnoForSystemError(GetLastError());
        if (written == 0) return EIO;
        at += written;
    }
    return 0;
}

// A character split between two writes is held back until its rest comes.
struct ConsoleCarry {
    std::mutex mutex;
    std::string bytes;
};
ConsoleCarry& CarryOf(StandardStream stream) {
    static ConsoleCarry carries[2];
    return carries[stream == StandardStream::Output ? 0 : 1];
}

int WriteToConsole(HANDLE handle, StandardStream stream, std::string_view text) {
    ConsoleCarry& carry = CarryOf(stream);
    std::lock_guard lock(carry.mutex);
    std::string whole = carry.bytes;
    whole.append(text);
    const std::size_t tail = UnfinishedTail(whole);
    carry.bytes = whole.substr(whole.size() - tail);
    whole.resize(whole.size() - tail);
    return WriteCharacters(handle, whole);
}

}  // namespace

int WriteToStandardStream(StandardStream stream, std::string_view text) {
    const HANDLE handle = HandleOf(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return EBADF;
    if (IsConsole(handle)) return WriteToConsole(handle, stream, text);
    return WriteBytes(handle, text);
}

bool StandardStreamIsTerminal(StandardStream stream) {
    const HANDLE handle = HandleOf(stream);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    // The progress line erases itself with an escape sequence, which a console before
    // Windows 10 would print as it is: there the line is left out.
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace bitloom::cli
