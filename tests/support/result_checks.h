// Checks of what the libraries' operations give back: the value of one that must succeed,
// and the kind of failure of one that must not.
#pragma once

#include <bitloom/result.h>

#include <gtest/gtest.h>

#include <utility>

namespace bitloom::testing {

// The value of a result that must be ok. One that is not fails the test with its message,
// and taking its value throws, which ends the test there.
template <class T>
T Must(Result<T> result) {
    if (!result) ADD_FAILURE() << "failed: " << result.error().message;
    return std::move(result).value();
}

inline void Must(const Result<void>& result) {
    if (!result) ADD_FAILURE() << "failed: " << result.error().message;
}

// Whether a result failed with the code, and a message to show: for EXPECT_TRUE.
template <class T>
::testing::AssertionResult FailsWith(const Result<T>& result, ErrorCode code) {
    if (result.ok()) return ::testing::AssertionFailure() << "it succeeded";
    if (result.error().message.empty()) return ::testing::AssertionFailure() << "no message";
    if (result.error().code != code)
        return ::testing::AssertionFailure() << "code " << int(result.error().code) << ", not "
                                             << int(code) << ": " << result.error().message;
    return ::testing::AssertionSuccess();
}

}  // namespace bitloom::testing
