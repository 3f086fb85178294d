// zRBox3<T>: an axis-aligned box, possibly empty. Nothing fails; the queries of an empty box
// answer the stored corners, which callers test with IsEmpty first.
#pragma once

#include "zRCommonBase/zRPoint.h"

#include <algorithm>
#include <cmath>

template <class T>
class zRBox3 {
public:
    // An empty box.
    zRBox3() = default;
    // The box spanned by two corners in any order; never empty.
    zRBox3(const zRPoint3<T>& a, const zRPoint3<T>& b)
        : min_(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::min(a.Z(), b.Z())),
          max_(std::max(a.X(), b.X()), std::max(a.Y(), b.Y()), std::max(a.Z(), b.Z())),
          empty_(false) {}

    bool IsEmpty() const { return empty_; }
    void SetEmpty() { *this = zRBox3(); }
    const zRPoint3<T>& Min() const { return min_; }
    const zRPoint3<T>& Max() const { return max_; }

    void Add(const zRPoint3<T>& p) { Add(zRBox3(p, p)); }
    // The union: an empty other changes nothing, an empty this takes the other whole.
    void Add(const zRBox3& other) {
        if (other.empty_)
            return;
        if (empty_) {
            *this = other;
            return;
        }
        min_ = {std::min(min_.X(), other.min_.X()), std::min(min_.Y(), other.min_.Y()),
                std::min(min_.Z(), other.min_.Z())};
        max_ = {std::max(max_.X(), other.max_.X()), std::max(max_.Y(), other.max_.Y()),
                std::max(max_.Z(), other.max_.Z())};
    }

    // Length of the diagonal from the stored corners; the empty flag is not consulted.
    T DiagonalLength() const {
        const T q = (max_ - min_).SquaredLength();
        return q > T(0) ? std::sqrt(q) : T(0);
    }
    zRPoint3<T> Center() const {
        return {(min_.X() + max_.X()) / 2, (min_.Y() + max_.Y()) / 2, (min_.Z() + max_.Z()) / 2};
    }
    bool Contains(const zRPoint3<T>& p, T tolerance = T(0)) const {
        return !empty_ && p.X() >= min_.X() - tolerance && p.X() <= max_.X() + tolerance &&
               p.Y() >= min_.Y() - tolerance && p.Y() <= max_.Y() + tolerance &&
               p.Z() >= min_.Z() - tolerance && p.Z() <= max_.Z() + tolerance;
    }

private:
    zRPoint3<T> min_;
    zRPoint3<T> max_;
    bool empty_ = true;
};
