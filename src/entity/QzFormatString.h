// FormatString: printf-style formatting into a std::string, the one way the library builds text
// from a format. Never throws: a format error or a lack of memory gives the empty string.
#pragma once

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

// The format comes from the caller's own literals (or text built from them, as the unit
// formatter does); it is never taken from outside input.
template <class... Args>
std::string FormatString(const std::string& format, Args... args) {
    // Arguments reach snprintf through its variadic list: only numbers, characters and
    // pointers (text as const char*) can travel that way.
    static_assert((std::is_scalar_v<Args> && ...),
                  "FormatString takes numbers and const char* text only");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (length < 0) {
        return std::string();
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(length) + 1]);
    if (!buffer) {
        return std::string();
    }
    std::snprintf(buffer.get(), static_cast<std::size_t>(length) + 1, format.c_str(), args...);
#pragma GCC diagnostic pop
    try {
        return std::string(buffer.get(), static_cast<std::size_t>(length));
    } catch (...) {
        return std::string();
    }
}
