// Trimmed-curve lists for the tests of wires, sheets and sweeps: segments, arcs and circles kept
// alive by the list, which hands out the pointer list the kernel bridge takes.
#pragma once

#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include "QzModel/PK.h"

#include <cmath>
#include <deque>
#include <vector>

namespace vt {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

class CurveList {
public:
    CurveList() = default;
    // A moved deque keeps its elements where they are, so the pointers stay good; a copy would
    // not.
    CurveList(CurveList&&) = default;
    CurveList(const CurveList&) = delete;
    CurveList& operator=(const CurveList&) = delete;

    // The segment from a to b; `backwards` gives the same segment on the line from b to a with a
    // falling interval, so that it still runs from a to b.
    CurveList& Segment(const P3& a, const P3& b, bool backwards = false) {
        const double length = (b - a).Length();
        if (backwards)
            return Add(zRcbTrimmedCurve(zRcbLine(b, a - b), length, 0.0));
        return Add(zRcbTrimmedCurve(zRcbLine(a, b - a), 0.0, length));
    }
    // The arc of the circle in the frame (centre, X, Y) from angle `from` to angle `to`.
    CurveList& Arc(const P3& centre, const V3& x, const V3& y, double radius, double from,
                   double to) {
        return Add(zRcbTrimmedCurve(zRcbCircle(zRcbFrame(centre, x, y, true), radius), from, to));
    }
    CurveList& Circle(const P3& centre, const V3& x, const V3& y, double radius) {
        return Arc(centre, x, y, radius, 0.0, 2 * M_PI);
    }
    CurveList& Add(const zRcbTrimmedCurve& curve) {
        curves_.push_back(curve);
        pointers_.push_back(&curves_.back());
        return *this;
    }
    CurveList& AddNull() {
        pointers_.push_back(nullptr);
        return *this;
    }
    const std::vector<const zRcbTrimmedCurve*>& Pointers() const { return pointers_; }
    operator const std::vector<const zRcbTrimmedCurve*>&() const { return pointers_; }

private:
    std::deque<zRcbTrimmedCurve> curves_;
    std::vector<const zRcbTrimmedCurve*> pointers_;
};

// The square [x0, x0 + side] x [y0, y0 + side] at z = 0, counter-clockwise from (x0, y0).
inline CurveList Square(double x0, double y0, double side) {
    CurveList list;
    const P3 a(x0, y0, 0), b(x0 + side, y0, 0), c(x0 + side, y0 + side, 0), d(x0, y0 + side, 0);
    list.Segment(a, b).Segment(b, c).Segment(c, d).Segment(d, a);
    return list;
}

inline P3 VertexPosition(PK_VERTEX_t vertex) {
    PK_POINT_t point = 0;
    PK_POINT_sf_t form{};
    if (PK_VERTEX_ask_point(vertex, &point) != PK_ERROR_no_errors ||
        PK_POINT_ask(point, &form) != PK_ERROR_no_errors)
        return P3(NAN, NAN, NAN);
    return P3(form.position.coord[0], form.position.coord[1], form.position.coord[2]);
}

inline bool Near(const P3& a, const P3& b, double tolerance = 1e-7) {
    return (a - b).Length() <= tolerance;
}

}  // namespace vt
