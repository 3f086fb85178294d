// zRcbInterval: a parameter range [start, end] with the tolerance it was made with. Pure values;
// nothing fails, a reversed range is kept as given and answers a negative length.
#pragma once

#include "zRCommonBase/zRcbGeoAccuracy.h"

class zRcbInterval {
public:
    // [0, 1] with the length accuracy.
    zRcbInterval() = default;
    zRcbInterval(double start, double end, double tolerance = zRcbGeoAccuracy::LengthAccuracy)
        : start_(start), end_(end), tolerance_(tolerance) {}

    double Start() const { return start_; }
    double End() const { return end_; }
    double Tolerance() const { return tolerance_; }
    void SetStart(double start) { start_ = start; }
    void SetEnd(double end) { end_ = end; }
    // The span end - start.
    double Length() const { return end_ - start_; }
    double Middle() const { return (start_ + end_) / 2; }
    // t within [start - tolerance, end + tolerance].
    bool Contains(double t) const;
    // Both ends equal within the larger of the two tolerances.
    bool operator==(const zRcbInterval& other) const;

    // value brought into [minimum, minimum + period) by whole periods; with a period that is
    // not positive, or a value that is not finite, the value is answered unchanged.
    static double AngleClampMin(double value, double minimum, double period);

private:
    double start_ = 0.0;
    double end_ = 1.0;
    double tolerance_ = zRcbGeoAccuracy::LengthAccuracy;
};
