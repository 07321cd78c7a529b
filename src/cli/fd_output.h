// An output stream buffer over a file descriptor that remembers why a write failed, so a
// failure on standard output can be reported with its cause.
#pragma once

#include <array>
#include <streambuf>

namespace bitloom::cli {

class FdOutputBuffer : public std::streambuf {
public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    // The errno of the first write that failed, or 0.
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_;
};

}  // namespace bitloom::cli
