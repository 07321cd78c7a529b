// How the readers report bytes that are not what their format says.
#pragma once

#include <bitloom/result.h>

#include <string>
#include <utility>

namespace bitloom::detail {

inline Error BadData(std::string message) {
    return {ErrorCode::BadData, std::move(message)};
}

}  // namespace bitloom::detail
