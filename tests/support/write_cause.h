// The cause the atomic writer gives a failed write, for tests that check it: a failure text
// that says the cause's error condition (its category and value) instead of a message, so
// that a test compares causes, also across the system's own codes and the errno values they
// stand for.
#pragma once

#include <bitloom/atomic_file.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bitloom::testing {

inline std::string ConditionText(const std::error_code& cause) {
    const std::error_condition condition = cause.default_error_condition();
    return std::string(condition.category().name()) + " " + std::to_string(condition.value());
}

inline std::string ConditionText(std::errc cause) {
    return ConditionText(std::make_error_code(cause));
}

// The options with a failure text that is the cause's ConditionText.
inline files::AtomicWriteOptions TellingTheCause(files::AtomicWriteOptions options = {}) {
    options.failureText = [](const std::filesystem::path&, const std::error_code& cause) {
        return ConditionText(cause);
    };
    return options;
}

}  // namespace bitloom::testing
