// Standard output and standard error on POSIX systems.
#include "console.h"

#include <unistd.h>

#include <cerrno>

namespace bitloom::cli {
namespace {

int Descriptor(StandardStream stream) {
    return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

int WriteToStandardStream(StandardStream stream, std::string_view text) {
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const ssize_t written = ::write(Descriptor(stream), next, std::size_t(end - next));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;
        next += written;
    }
    return 0;
}

bool StandardStreamIsTerminal(StandardStream stream) {
    return ::isatty(Descriptor(stream)) == 1;
}

}  // namespace bitloom::cli
