// Tables of kind names, indexed by kind with kind 0 (none) at index 0, and the two lookups every
// such table needs. An unknown kind names "", an unknown or null text reads as kind 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

// The name of kind `kind`; "" for 0 and for kinds past the table.
template <std::size_t N>
const char* QzKindText(const std::array<const char*, N>& texts, int kind) {
    return kind >= 1 && static_cast<std::size_t>(kind) < N ? texts[kind] : "";
}

// The kind whose name is `text` exactly, as Kind; Kind 0 for null or an unknown text.
template <class Kind, std::size_t N>
Kind QzKindOfText(const std::array<const char*, N>& texts, const char* text) {
    if (text != nullptr) {
        for (std::size_t kind = 1; kind < N; ++kind) {
            if (std::strcmp(texts[kind], text) == 0) {
                return static_cast<Kind>(kind);
            }
        }
    }
    return static_cast<Kind>(0);
}
