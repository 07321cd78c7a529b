// Tables of choices by name: each value with the word the command lines and the settings spell
// it with, in the order the choices are offered.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace bitloom {

template <class Value>
struct NamedValue {
    Value value;
    const char* text;
};

// The value a table names `text`; nothing for a word it does not hold.
template <class Value, std::size_t N>
constexpr std::optional<Value> ValueNamed(const NamedValue<Value> (&table)[N],
                                          std::string_view text) {
    for (const NamedValue<Value>& entry : table) {
        if (text == entry.text) return entry.value;
    }
    return std::nullopt;
}

// The word a table gives `value`, or `otherwise` for a value it does not list.
template <class Value, std::size_t N>
constexpr const char* NameIn(const NamedValue<Value> (&table)[N], Value value,
                             const char* otherwise) {
    for (const NamedValue<Value>& entry : table) {
        if (entry.value == value) return entry.text;
    }
    return otherwise;
}

}  // namespace bitloom
