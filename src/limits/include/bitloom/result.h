// How the libraries' operations report a failure: a Result holds either the value or an Error,
// a code a program can act on and a message in the program's own words, ready to be shown.
// Exceptions are kept for running out of memory, which the hosts catch.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace bitloom {

enum class ErrorCode {
    BadData,        // the bytes are not what their format says
    TooLarge,       // a size past what is read or made here
    FileAccess,     // the system could not open, read or write a file
    Unsupported,    // a valid file of a kind or variant that is not read
    Refused,        // a request the data cannot take: an edit an icon has no room for, a
                    // text it cannot hold, pictures an icon cannot be made of
    LibraryFailed,  // a library failed at a task it was given (compressing, reducing colours)
    OutOfMemory,    // what a host that caught std::bad_alloc says
};

struct Error {
    ErrorCode code = ErrorCode::BadData;
    std::string message;
    bool operator==(const Error&) const = default;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : held_(std::move(value)) {}
    Result(Error error) : held_(std::move(error)) {}

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The value of a result that is ok, the error of one that is not.
    T& value() & { return std::get<0>(held_); }
    const T& value() const& { return std::get<0>(held_); }
    T&& value() && { return std::get<0>(std::move(held_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(held_); }

private:
    std::variant<T, Error> held_;
};

// The result of an operation that gives nothing but its success.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool ok_ = true;
};

}  // namespace bitloom
