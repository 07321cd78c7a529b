#include "output_buffer.h"

namespace bitloom::cli {

OutputBuffer::OutputBuffer(StandardStream stream) : stream_(stream) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputBuffer::~OutputBuffer() {
    Drain();
}

bool OutputBuffer::Drain() {
    if (error_ == 0 && pptr() > pbase())
        error_ = WriteToStandardStream(stream_,
                                       std::string_view(pbase(), std::size_t(pptr() - pbase())));
    // What could not be written is dropped: the stream reports the failure from here on.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int OutputBuffer::sync() {
    return Drain() ? 0 : -1;
}

}  // namespace bitloom::cli
