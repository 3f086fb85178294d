// Vector value types of the base library: free vectors zRVector2/3<T> and the unit vectors
// zRUnitVector2/3<T>. Nothing here fails: a direction too short to normalise becomes zero, and
// one of unit length up to rounding is kept as it is.
#pragma once

#include <cmath>
#include <cstddef>

namespace zR {

// Components whose magnitude is below this (the single-precision 1e-7) count as zero.
inline constexpr double kZeroComponent = 1.0000000116860974e-07;
// A squared length below this cannot be normalised; the unit vector becomes (0, 0, 0).
inline constexpr double kUnitSquaredLengthFloor = 1e-16;
// A vector whose squared length is this close to 1 is a unit vector up to rounding (as one read
// back from its printed digits is) and is kept as it is: normalising it again would move only
// its last digits, so that a direction written, read and written again would change its text.
inline constexpr double kUnitSquaredLengthRounding = 1e-15;

}  // namespace zR

template <class T>
class zRUnitVector2;
template <class T>
class zRUnitVector3;

template <class T>
class zRVector2 {
public:
    constexpr zRVector2() = default;
    constexpr zRVector2(T x, T y) : x_(x), y_(y) {}

    constexpr T X() const { return x_; }
    constexpr T Y() const { return y_; }
    void SetX(T v) { x_ = v; }
    void SetY(T v) { y_ = v; }
    constexpr T operator[](std::size_t i) const { return i == 0 ? x_ : y_; }
    T& operator[](std::size_t i) { return i == 0 ? x_ : y_; }

    constexpr T Dot(const zRVector2& o) const { return x_ * o.x_ + y_ * o.y_; }
    // The z component of the 3D cross product of the two vectors.
    constexpr T Cross(const zRVector2& o) const { return x_ * o.y_ - y_ * o.x_; }
    constexpr T SquaredLength() const { return Dot(*this); }
    T Length() const { return std::sqrt(SquaredLength()); }
    constexpr bool IsZero() const {
        return std::abs(x_) < T(zR::kZeroComponent) && std::abs(y_) < T(zR::kZeroComponent);
    }
    constexpr bool IsNonZero() const { return !IsZero(); }
    zRUnitVector2<T> UnitVector() const;

    constexpr zRVector2 operator+(const zRVector2& o) const { return {x_ + o.x_, y_ + o.y_}; }
    constexpr zRVector2 operator-(const zRVector2& o) const { return {x_ - o.x_, y_ - o.y_}; }
    constexpr zRVector2 operator-() const { return {-x_, -y_}; }
    constexpr zRVector2 operator*(T s) const { return {x_ * s, y_ * s}; }
    constexpr zRVector2 operator/(T s) const { return {x_ / s, y_ / s}; }
    zRVector2& operator+=(const zRVector2& o) {
        x_ += o.x_;
        y_ += o.y_;
        return *this;
    }
    zRVector2& operator-=(const zRVector2& o) {
        x_ -= o.x_;
        y_ -= o.y_;
        return *this;
    }
    zRVector2& operator*=(T s) {
        x_ *= s;
        y_ *= s;
        return *this;
    }
    // Tolerant like the points: every component within the single-precision 1e-7.
    constexpr bool operator==(const zRVector2& o) const { return (*this - o).IsZero(); }

private:
    T x_ = T(0);
    T y_ = T(0);
};

template <class T>
constexpr zRVector2<T> operator*(T s, const zRVector2<T>& v) {
    return v * s;
}

template <class T>
class zRVector3 {
public:
    constexpr zRVector3() = default;
    constexpr zRVector3(T x, T y, T z) : x_(x), y_(y), z_(z) {}
    explicit zRVector3(const T values[3]) : x_(values[0]), y_(values[1]), z_(values[2]) {}

    constexpr T X() const { return x_; }
    constexpr T Y() const { return y_; }
    constexpr T Z() const { return z_; }
    void SetX(T v) { x_ = v; }
    void SetY(T v) { y_ = v; }
    void SetZ(T v) { z_ = v; }
    constexpr T operator[](std::size_t i) const { return i == 0 ? x_ : (i == 1 ? y_ : z_); }
    T& operator[](std::size_t i) { return i == 0 ? x_ : (i == 1 ? y_ : z_); }
    void GetData(T out[3]) const {
        out[0] = x_;
        out[1] = y_;
        out[2] = z_;
    }

    constexpr T Dot(const zRVector3& o) const { return x_ * o.x_ + y_ * o.y_ + z_ * o.z_; }
    constexpr zRVector3 Cross(const zRVector3& o) const {
        return {y_ * o.z_ - z_ * o.y_, z_ * o.x_ - x_ * o.z_, x_ * o.y_ - y_ * o.x_};
    }
    constexpr T SquaredLength() const { return Dot(*this); }
    T Length() const { return std::sqrt(SquaredLength()); }
    constexpr bool IsZero() const {
        return std::abs(x_) < T(zR::kZeroComponent) && std::abs(y_) < T(zR::kZeroComponent) &&
               std::abs(z_) < T(zR::kZeroComponent);
    }
    constexpr bool IsNonZero() const { return !IsZero(); }
    zRUnitVector3<T> UnitVector() const;

    constexpr zRVector3 operator+(const zRVector3& o) const {
        return {x_ + o.x_, y_ + o.y_, z_ + o.z_};
    }
    constexpr zRVector3 operator-(const zRVector3& o) const {
        return {x_ - o.x_, y_ - o.y_, z_ - o.z_};
    }
    constexpr zRVector3 operator-() const { return {-x_, -y_, -z_}; }
    constexpr zRVector3 operator*(T s) const { return {x_ * s, y_ * s, z_ * s}; }
    constexpr zRVector3 operator/(T s) const { return {x_ / s, y_ / s, z_ / s}; }
    zRVector3& operator+=(const zRVector3& o) {
        x_ += o.x_;
        y_ += o.y_;
        z_ += o.z_;
        return *this;
    }
    zRVector3& operator-=(const zRVector3& o) {
        x_ -= o.x_;
        y_ -= o.y_;
        z_ -= o.z_;
        return *this;
    }
    zRVector3& operator*=(T s) {
        x_ *= s;
        y_ *= s;
        z_ *= s;
        return *this;
    }
    // Tolerant like the points: every component within the single-precision 1e-7.
    constexpr bool operator==(const zRVector3& o) const { return (*this - o).IsZero(); }

private:
    T x_ = T(0);
    T y_ = T(0);
    T z_ = T(0);
};

template <class T>
constexpr zRVector3<T> operator*(T s, const zRVector3<T>& v) {
    return v * s;
}

// A direction of length one, or the zero vector when it was made from a vector whose squared
// length is below 1e-16 (or default-constructed). Callers test IsZero() where a degenerate
// input matters.
template <class T>
class zRUnitVector2 : public zRVector2<T> {
public:
    constexpr zRUnitVector2() = default;
    zRUnitVector2(T x, T y) : zRVector2<T>(Normalised(x, y)) {}
    zRUnitVector2(const zRVector2<T>& v) : zRUnitVector2(v.X(), v.Y()) {}

    // Keeps the difference of vectors visible beside the negation.
    using zRVector2<T>::operator-;
    zRUnitVector2 operator-() const { return zRUnitVector2(-this->X(), -this->Y()); }

    // Changing one component would break the unit length.
    void SetX(T) = delete;
    void SetY(T) = delete;
    T& operator[](std::size_t) = delete;
    using zRVector2<T>::operator[];
    zRUnitVector2& operator+=(const zRVector2<T>&) = delete;
    zRUnitVector2& operator-=(const zRVector2<T>&) = delete;
    zRUnitVector2& operator*=(T) = delete;

private:
    static zRVector2<T> Normalised(T x, T y) {
        const T q = x * x + y * y;
        if (q < T(zR::kUnitSquaredLengthFloor))
            return {T(0), T(0)};
        if (std::abs(q - T(1)) <= T(zR::kUnitSquaredLengthRounding))
            return {x, y};
        const T f = T(1) / std::sqrt(q);
        return {x * f, y * f};
    }
};

template <class T>
class zRUnitVector3 : public zRVector3<T> {
public:
    constexpr zRUnitVector3() = default;
    zRUnitVector3(T x, T y, T z) : zRVector3<T>(Normalised(x, y, z)) {}
    zRUnitVector3(const zRVector3<T>& v) : zRUnitVector3(v.X(), v.Y(), v.Z()) {}

    // Keeps the difference of vectors visible beside the negation.
    using zRVector3<T>::operator-;
    zRUnitVector3 operator-() const { return zRUnitVector3(-this->X(), -this->Y(), -this->Z()); }

    // Changing one component would break the unit length.
    void SetX(T) = delete;
    void SetY(T) = delete;
    void SetZ(T) = delete;
    T& operator[](std::size_t) = delete;
    using zRVector3<T>::operator[];
    zRUnitVector3& operator+=(const zRVector3<T>&) = delete;
    zRUnitVector3& operator-=(const zRVector3<T>&) = delete;
    zRUnitVector3& operator*=(T) = delete;

private:
    static zRVector3<T> Normalised(T x, T y, T z) {
        const T q = x * x + y * y + z * z;
        if (q < T(zR::kUnitSquaredLengthFloor))
            return {T(0), T(0), T(0)};
        if (std::abs(q - T(1)) <= T(zR::kUnitSquaredLengthRounding))
            return {x, y, z};
        const T f = T(1) / std::sqrt(q);
        return {x * f, y * f, z * f};
    }
};

template <class T>
zRUnitVector2<T> zRVector2<T>::UnitVector() const {
    return zRUnitVector2<T>(*this);
}

template <class T>
zRUnitVector3<T> zRVector3<T>::UnitVector() const {
    return zRUnitVector3<T>(*this);
}
