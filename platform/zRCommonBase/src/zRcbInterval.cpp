// Parameter intervals and the angle clamp; nothing fails.
#include "zRCommonBase/zRcbInterval.h"

#include <algorithm>
#include <cmath>

bool zRcbInterval::Contains(double t) const {
    return t >= start_ - tolerance_ && t <= end_ + tolerance_;
}

bool zRcbInterval::operator==(const zRcbInterval& other) const {
    const double tolerance = std::max(tolerance_, other.tolerance_);
    return std::abs(start_ - other.start_) <= tolerance && std::abs(end_ - other.end_) <= tolerance;
}

double zRcbInterval::AngleClampMin(double value, double minimum, double period) {
    if (!(period > 0.0) || !std::isfinite(value) || !std::isfinite(minimum) ||
        !std::isfinite(period))
        return value;
    double clamped = value - period * std::floor((value - minimum) / period);
    // Rounding can land exactly on the upper end or a hair below the lower one.
    if (clamped >= minimum + period)
        clamped -= period;
    if (clamped < minimum)
        clamped = minimum;
    return clamped;
}
