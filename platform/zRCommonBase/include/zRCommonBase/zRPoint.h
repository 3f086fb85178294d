// Point value types of the base library, zRPoint2<T> and zRPoint3<T>. Points compare equal when
// every coordinate differs by less than the single-precision 1e-7; nothing here fails.
#pragma once

#include "zRCommonBase/zRVector.h"

#include <cmath>
#include <cstddef>

// A position, kept apart from a displacement by the operators: subtracting two points gives a
// zRVector2, while adding or subtracting a zRVector2 moves the point. No operator adds two points;
// AsVector is the explicit way to treat a position as a vector.
template <class T>
class zRPoint2 {
public:
    constexpr zRPoint2() = default;
    constexpr zRPoint2(T x, T y) : x_(x), y_(y) {}

    constexpr T X() const { return x_; }
    constexpr T Y() const { return y_; }
    void SetX(T v) { x_ = v; }
    void SetY(T v) { y_ = v; }
    void Set(T x, T y) {
        x_ = x;
        y_ = y;
    }
    // Index 0 is x and every other index answers y, so an index past 1 is neither reported nor
    // read out of bounds.
    constexpr T operator[](std::size_t i) const { return i == 0 ? x_ : y_; }
    T& operator[](std::size_t i) { return i == 0 ? x_ : y_; }

    constexpr zRVector2<T> operator-(const zRPoint2& o) const { return {x_ - o.x_, y_ - o.y_}; }
    constexpr zRPoint2 operator+(const zRVector2<T>& v) const { return {x_ + v.X(), y_ + v.Y()}; }
    constexpr zRPoint2 operator-(const zRVector2<T>& v) const { return {x_ - v.X(), y_ - v.Y()}; }
    zRPoint2& operator+=(const zRVector2<T>& v) {
        x_ += v.X();
        y_ += v.Y();
        return *this;
    }
    zRPoint2& operator-=(const zRVector2<T>& v) {
        x_ -= v.X();
        y_ -= v.Y();
        return *this;
    }

    // Needs no square root, so it suits comparing distances: (0, 0) to (3, 4) gives 25 here and 5
    // from DistanceTo.
    constexpr T SquaredDistanceTo(const zRPoint2& o) const { return (*this - o).SquaredLength(); }
    T DistanceTo(const zRPoint2& o) const { return std::sqrt(SquaredDistanceTo(o)); }
    constexpr zRVector2<T> AsVector() const { return {x_, y_}; }

    // The tolerance makes equality non-transitive: x values 0, 0.6e-7 and 1.2e-7 match as
    // neighbours, but the first and last differ.
    constexpr bool operator==(const zRPoint2& o) const { return (*this - o).IsZero(); }

private:
    T x_ = T(0);
    T y_ = T(0);
};

template <class T>
class zRPoint3 {
public:
    constexpr zRPoint3() = default;
    constexpr zRPoint3(T x, T y, T z) : x_(x), y_(y), z_(z) {}
    // The array parameter is really a pointer, so the caller must supply three readable values;
    // explicit stops a bare pointer from turning into a point unnoticed.
    explicit zRPoint3(const T values[3]) : x_(values[0]), y_(values[1]), z_(values[2]) {}

    constexpr T X() const { return x_; }
    constexpr T Y() const { return y_; }
    constexpr T Z() const { return z_; }
    void SetX(T v) { x_ = v; }
    void SetY(T v) { y_ = v; }
    void SetZ(T v) { z_ = v; }
    void Set(T x, T y, T z) {
        x_ = x;
        y_ = y;
        z_ = z;
    }
    constexpr T operator[](std::size_t i) const { return i == 0 ? x_ : (i == 1 ? y_ : z_); }
    // The reference allows writing in place; every index other than 0 and 1 reaches z.
    T& operator[](std::size_t i) { return i == 0 ? x_ : (i == 1 ? y_ : z_); }
    void GetData(T out[3]) const {
        out[0] = x_;
        out[1] = y_;
        out[2] = z_;
    }

    constexpr zRVector3<T> operator-(const zRPoint3& o) const {
        return {x_ - o.x_, y_ - o.y_, z_ - o.z_};
    }
    constexpr zRPoint3 operator+(const zRVector3<T>& v) const {
        return {x_ + v.X(), y_ + v.Y(), z_ + v.Z()};
    }
    constexpr zRPoint3 operator-(const zRVector3<T>& v) const {
        return {x_ - v.X(), y_ - v.Y(), z_ - v.Z()};
    }
    zRPoint3& operator+=(const zRVector3<T>& v) {
        x_ += v.X();
        y_ += v.Y();
        z_ += v.Z();
        return *this;
    }
    zRPoint3& operator-=(const zRVector3<T>& v) {
        x_ -= v.X();
        y_ -= v.Y();
        z_ -= v.Z();
        return *this;
    }

    // Goes through the difference vector: (0, 0, 0) to (1, 2, 2) gives 9, and DistanceTo then
    // gives 3.
    constexpr T SquaredDistanceTo(const zRPoint3& o) const { return (*this - o).SquaredLength(); }
    T DistanceTo(const zRPoint3& o) const { return std::sqrt(SquaredDistanceTo(o)); }
    // The vector from the global origin to the point.
    constexpr zRVector3<T> AsVector() const { return {x_, y_, z_}; }

    // A NaN coordinate fails the tolerance test, so such a point is unequal even to itself.
    constexpr bool operator==(const zRPoint3& o) const { return (*this - o).IsZero(); }

private:
    // These initialisers make a default-constructed point the origin.
    T x_ = T(0);
    T y_ = T(0);
    T z_ = T(0);
};
