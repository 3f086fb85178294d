// Checked reads of decimal numbers from outside text (ids, indexes, path numbers): a number that
// does not fit its type, or text that is no number, gives nothing instead of a wrapped value.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

// The whole text as a decimal of type T (a leading "-" for signed types); nothing otherwise.
template <class T>
std::optional<T> ReadWholeDecimal(std::string_view text) {
    static_assert(std::is_integral_v<T>);
    T value{};
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || end != last || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The decimal digits that open the text, as a number of type T; nothing when the text opens
// with none or the number does not fit.
template <class T>
std::optional<T> ReadLeadingDecimal(std::string_view text) {
    static_assert(std::is_integral_v<T>);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return value;
}
