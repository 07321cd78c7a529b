/*
 * Collects text in a fixed buffer and hands it to a standard stream when the buffer is full,
 * flushed or destroyed, keeping the first error. CheckedOutput writes through an ostream, gives up
 * after the first failure and looks for that error in the stream's buffer to explain it.
 */
#include "output_buffer.h"

#include <system_error>

namespace bitloom::cli {

OutputBuffer::OutputBuffer(StandardStream stream) : stream_(stream) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputBuffer::~OutputBuffer() {
    Drain();
}

bool OutputBuffer::Drain() {
    // Once error_ is set nothing more is written, so the first cause is never overwritten.
    if (error_ == 0 && pptr() > pbase())
        error_ = WriteToStandardStream(stream_,
                                       std::string_view(pbase(), std::size_t(pptr() - pbase())));
    // What could not be written is dropped: the stream reports the failure from here on.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // With eof there is no character to store; not_eof turns it into a value that means success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int OutputBuffer::sync() {
    return Drain() ? 0 : -1;
}

bool CheckedOutput::Write(std::string_view text, bool flush) {
    if (failed_) return false;
    out_ << text;
    // Without a flush the text may still sit in the buffer, and a failure shows only in a later
    // call.
    if (flush) out_.flush();
    if (!out_) {
        failed_ = true;
        if (const auto* buffer = dynamic_cast<const OutputBuffer*>(out_.rdbuf()))
            cause_ = buffer->Error();
    }
    return !failed_;
}

std::string CheckedOutput::Message() const {
    std::string text = program_ + ": cannot write to standard output";
    if (cause_) text += ": " + std::generic_category().message(cause_);
    return text + "\n";
}

}  // namespace bitloom::cli
