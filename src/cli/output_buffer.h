// An output stream buffer over standard output or standard error that remembers why a write
// failed, so a failure on standard output can be reported with its cause.
#pragma once

#include "console.h"

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace bitloom::cli {

class OutputBuffer : public std::streambuf {
public:
    explicit OutputBuffer(StandardStream stream);
    ~OutputBuffer() override;
    // The errno value of the first write that failed, or 0.
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    StandardStream stream_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_;
};

// Standard output holds a program's results; losing them must not pass for success.
class CheckedOutput {
public:
    // program names the program in the message.
    CheckedOutput(std::ostream& out, std::string_view program) : out_(out), program_(program) {}
    // Writes text (flushing when asked); false once anything could not be written.
    bool Write(std::string_view text, bool flush = false);
    bool Failed() const { return failed_; }
    // "PROGRAM: cannot write to standard output", with the cause when the stream's buffer is
    // an OutputBuffer that knows it; a line.
    std::string Message() const;

private:
    std::ostream& out_;
    std::string program_;
    bool failed_ = false;
    int cause_ = 0;
};

}  // namespace bitloom::cli
