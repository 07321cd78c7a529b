#include "fd_output.h"

#include <unistd.h>

#include <cerrno>

namespace bitloom::cli {

FdOutputBuffer::FdOutputBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdOutputBuffer::~FdOutputBuffer() { Drain(); }

bool FdOutputBuffer::Drain() {
    const char* next = pbase();
    while (error_ == 0 && next < pptr()) {
        const ssize_t written = ::write(fd_, next, std::size_t(pptr() - next));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) error_ = errno;
        if (written == 0) error_ = ENOSPC;
        if (written > 0) next += written;
    }
    // What could not be written is dropped: the stream reports the failure from here on.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int FdOutputBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace bitloom::cli
