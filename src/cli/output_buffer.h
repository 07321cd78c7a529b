// An output stream buffer over standard output or standard error that remembers why a write
// failed, so a failure on standard output can be reported with its cause.
#pragma once

#include "console.h"

#include <array>
#include <streambuf>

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

}  // namespace bitloom::cli
