// Crossings of two trimmed curves. A curve that does not convert or a kernel refusal answers
// no crossings; both temporary kernel curves are deleted whatever the outcome.
#include "kernel/QzCurveIntersection.h"

#include "kernel/QzBodyCopies.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"

#include "zRCommonBase/zRcbInterval.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include "QzModel/PK_curve.h"

#include <utility>

namespace {

// A kernel curve made for the query, deleted when the query ends.
class TemporaryPkCurve {
public:
    // A null curve and a failed conversion both leave the tag at 0, which later means that there
    // is nothing to intersect and nothing to delete.
    explicit TemporaryPkCurve(const zRcbCurve* curve)
        : tag_(curve != nullptr ? CurveToPkCurve(curve) : 0) {}
    ~TemporaryPkCurve() {
        if (tag_ != 0)
            DeletePkEntity(tag_);
    }
    // Copying is forbidden because two objects holding one tag would delete the same kernel curve
    // twice.
    TemporaryPkCurve(const TemporaryPkCurve&) = delete;
    TemporaryPkCurve& operator=(const TemporaryPkCurve&) = delete;
    int Tag() const { return tag_; }

private:
    int tag_;
};

// Orders the trim bounds for the kernel call: a curve running from 5 to 2 is passed as 2 to 5. The
// swap changes no parameter values, so the results still refer to the same base curve.
PK_INTERVAL_t IncreasingInterval(const zRcbTrimmedCurve& curve) {
    double start = curve.Interval().Start(), end = curve.Interval().End();
    if (!(end > start))
        std::swap(start, end);
    return PK_INTERVAL_t{{start, end}};
}

// Brings a parameter of a periodic base curve into one period from its own start.
double InBasePeriod(const zRcbCurve& curve, double parameter) {
    double period = 0.0;
    if (!curve.IsPeriodic(&period))
        return parameter;
    // The period is counted from the start of the base curve, not from the trim. With a period of
    // 2π from 0, a hit at 6.5 on a trim from 5 to 7 comes back as about 0.217, so a caller
    // comparing it with the trim bounds must allow for whole periods.
    return zRcbInterval::AngleClampMin(parameter, curve.Interval().Start(), period);
}

}  // namespace

int IntersectionKindOfToken(int token) {
    switch (token) {
        case PK_intersect_vector_tangent_c:
            return 3;
        case PK_intersect_vector_start_c:
            return 1;
        case PK_intersect_vector_end_c:
            return 2;
        default:
            return 0;
    }
}

std::vector<QzCurveIntersection> QzModeler::CurveIntersectCurve(const zRcbTrimmedCurve* first,
                                                                const zRcbTrimmedCurve* second) {
    if (first == nullptr || second == nullptr || first->Curve() == nullptr ||
        second->Curve() == nullptr) {
        return {};
    }
    // Both curves are converted before either tag is tested; if only one succeeds, its destructor
    // still deletes it on the early return.
    const TemporaryPkCurve firstCurve(first->Curve()), secondCurve(second->Curve());
    if (firstCurve.Tag() == 0 || secondCurve.Tag() == 0)
        return {};
    const PK_CURVE_intersect_curve_o_t options;
    int count = 0;
    pkMemory<PK_VECTOR_t> points;
    pkMemory<double> firstParameters, secondParameters;
    pkMemory<PK_intersect_vector_t> tokens;
    // The kernel receives the untrimmed curves plus separate intervals, so the trims limit the
    // search without trimmed kernel geometry being built.
    if (PK_CURVE_intersect_curve(firstCurve.Tag(), IncreasingInterval(*first), secondCurve.Tag(),
                                 IncreasingInterval(*second), &options, &count, points.DataOut(),
                                 firstParameters.DataOut(), secondParameters.DataOut(),
                                 tokens.DataOut()) != PK_ERROR_no_errors) {
        return {};
    }
    std::vector<QzCurveIntersection> crossings;
    // The null test ends the loop before the first element if the kernel reports a count without a
    // point array.
    for (int i = 0; i < count && points.Data() != nullptr; ++i) {
        QzCurveIntersection crossing;
        crossing.point = zRPoint3<double>(points[i].coord);
        crossing.firstParameter = InBasePeriod(*first->Curve(), firstParameters[i]);
        crossing.secondParameter = InBasePeriod(*second->Curve(), secondParameters[i]);
        // The tokens are treated as optional: without them a point is still reported, as a plain
        // crossing of kind 0.
        crossing.kind = tokens.Data() != nullptr ? IntersectionKindOfToken(tokens[i]) : 0;
        crossings.push_back(crossing);
    }
    return crossings;
}
