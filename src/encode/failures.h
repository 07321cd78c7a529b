// The ways the encoders fail, each with the code a caller can act on.
#pragma once

#include <bitloom/result.h>

#include <string>
#include <utility>

namespace bitloom::detail {

// A picture file that is not what its first bytes say, or is cut short.
inline Error Unreadable(std::string message) {
    return {ErrorCode::BadData, std::move(message)};
}
// A picture, or the data made of it, past what a kind of icon or the reader holds.
inline Error PastLimit(std::string message) {
    return {ErrorCode::TooLarge, std::move(message)};
}
// What was asked cannot be made: no kind of picture, kinds that exclude each other, pictures
// of different sizes, a palette without colours.
inline Error Refused(std::string message) {
    return {ErrorCode::Refused, std::move(message)};
}
// A library failed at what it was given to do.
inline Error LibraryFailed(std::string message) {
    return {ErrorCode::LibraryFailed, std::move(message)};
}

}  // namespace bitloom::detail
