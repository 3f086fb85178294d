// QzValueText<T>: the one-line text form of a property value, by which two states of an entity
// are compared. Numbers are exact, strings quoted, points, frames, parameter packs and containers
// shown part by part; other types show their bytes or "<no text form>". Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzParam.h"

#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbInterval.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// The pieces the forms are made of, out of line so that the header stays small.
namespace QzValueTextParts {
// "%.17g", which reads back as the same double.
VARNHOLT_API std::string Real(double value);
VARNHOLT_API std::string Integer(long long value);
VARNHOLT_API std::string Unsigned(unsigned long long value);
// In double quotes, with backslash, quote and control characters escaped so that the text
// stays on one line.
VARNHOLT_API std::string Quoted(const std::string& text);
// "bytes " and two hex digits a byte in memory order; padding bytes show as they are.
VARNHOLT_API std::string Bytes(const void* data, std::size_t size);
// "(1 2 3)".
VARNHOLT_API std::string Coordinates(std::initializer_list<double> coordinates);
// "ints [1, 2], doubles [0.5]".
VARNHOLT_API std::string Param(const QzParam& param);
VARNHOLT_API std::string Axis(const zRcbAxis& axis);
VARNHOLT_API std::string Frame(const zRcbFrame& frame);
VARNHOLT_API std::string Interval(const zRcbInterval& interval);
// What a value with neither a form nor plain bytes shows.
VARNHOLT_API extern const char* const NoTextForm;
}  // namespace QzValueTextParts

// The base library's points and vectors, read through X(), Y() and, in 3D, Z().
template <class T>
concept QzPlanarCoordinates = requires(const T& value) {
    { value.X() } -> std::convertible_to<double>;
    { value.Y() } -> std::convertible_to<double>;
};
template <class T>
concept QzSpatialCoordinates = QzPlanarCoordinates<T> && requires(const T& value) {
    { value.Z() } -> std::convertible_to<double>;
};
// Any container walked with begin() and end(); text has a form of its own.
template <class T>
concept QzValueContainer = requires(const T& value) {
    typename T::value_type;
    value.begin();
    value.end();
}
&&!std::same_as<T, std::string>;

// A type with no form of its own: its bytes when it can be copied as bytes.
template <class T>
struct QzValueText {
    static std::string Of(const T& value) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            return QzValueTextParts::Bytes(std::addressof(value), sizeof(T));
        } else {
            return QzValueTextParts::NoTextForm;
        }
    }
};

template <>
struct QzValueText<bool> {
    static std::string Of(bool value) { return value ? "true" : "false"; }
};

template <std::integral T>
struct QzValueText<T> {
    static std::string Of(T value) {
        if constexpr (std::is_signed_v<T>) {
            return QzValueTextParts::Integer(value);
        } else {
            return QzValueTextParts::Unsigned(value);
        }
    }
};

template <std::floating_point T>
struct QzValueText<T> {
    static std::string Of(T value) { return QzValueTextParts::Real(static_cast<double>(value)); }
};

// Enumerations as their numbers, which is how documents store them.
template <class T>
requires std::is_enum_v<T>
struct QzValueText<T> {
    static std::string Of(T value) {
        using Number = std::underlying_type_t<T>;
        return QzValueText<Number>::Of(static_cast<Number>(value));
    }
};

template <>
struct QzValueText<std::string> {
    static std::string Of(const std::string& value) { return QzValueTextParts::Quoted(value); }
};

template <QzPlanarCoordinates T>
struct QzValueText<T> {
    static std::string Of(const T& value) {
        if constexpr (QzSpatialCoordinates<T>) {
            return QzValueTextParts::Coordinates({static_cast<double>(value.X()),
                                                  static_cast<double>(value.Y()),
                                                  static_cast<double>(value.Z())});
        } else {
            return QzValueTextParts::Coordinates(
                {static_cast<double>(value.X()), static_cast<double>(value.Y())});
        }
    }
};

// Parameter packs, with the kind first for those that have one (the constraint parameters).
template <class T>
requires std::derived_from<T, QzParam>
struct QzValueText<T> {
    static std::string Of(const T& value) {
        if constexpr (requires { value.Type(); }) {
            std::string text = "kind ";
            text += QzValueText<decltype(value.Type())>::Of(value.Type());
            text += ", ";
            return text += QzValueTextParts::Param(value);
        } else {
            return QzValueTextParts::Param(value);
        }
    }
};

template <>
struct QzValueText<zRcbAxis> {
    static std::string Of(const zRcbAxis& value) { return QzValueTextParts::Axis(value); }
};

template <>
struct QzValueText<zRcbFrame> {
    static std::string Of(const zRcbFrame& value) { return QzValueTextParts::Frame(value); }
};

template <>
struct QzValueText<zRcbInterval> {
    static std::string Of(const zRcbInterval& value) { return QzValueTextParts::Interval(value); }
};

template <class First, class Second>
struct QzValueText<std::pair<First, Second>> {
    static std::string Of(const std::pair<First, Second>& value) {
        std::string text = "(";
        text += QzValueText<std::remove_cv_t<First>>::Of(value.first);
        text += ", ";
        text += QzValueText<std::remove_cv_t<Second>>::Of(value.second);
        return text += ")";
    }
};

// "[a, b, c]", each element in its own form.
template <QzValueContainer T>
struct QzValueText<T> {
    static std::string Of(const T& value) {
        std::string text = "[";
        for (const auto& element : value) {
            if (text.size() > 1) {
                text += ", ";
            }
            text += QzValueText<std::remove_cvref_t<decltype(element)>>::Of(element);
        }
        return text += "]";
    }
};
