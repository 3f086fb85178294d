// zRcbGeometry, the base of every base-library curve and surface object, with the type codes,
// the error codes, the uv box and the axis and frame aspects. Operations report failure through
// zRcbError or bool results; nothing here throws.
#pragma once

#include "zRCommonBase/zRcbFrame.h"

#include <cstdint>
#include <string>

class zRXform;

// Result of the operations that can fail. zRcbNoError is 0 so that callers may test it as int.
enum zRcbError {
    zRcbNoError = 0,
    zRcbInvalidInput = 1,  // an argument outside what the operation accepts (or not finite)
    zRcbDegenerate = 2,    // the geometry is degenerate for the question (zero length, parallel)
    zRcbNotConverged = 3,  // a numeric method did not reach its tolerance
    zRcbNoSolution = 4,    // the question has no answer (no intersection, no projection)
};

// Curve type codes answered by zRcbCurve::GetType; 4 and 5 are not used.
enum zRcbCurveType_e {
    zRcbCurveLine = 1,
    zRcbCurveCircle = 2,
    zRcbCurveEllipse = 3,
    zRcbCurveBCurve = 6,
    zRcbCurveComposite = 7,
};

// Surface type codes answered by zRcbSurface::GetType; 0, 1 and 7 are not used.
enum zRcbSurfaceType_e {
    zRcbSurfacePlane = 2,
    zRcbSurfaceCylinder = 3,
    zRcbSurfaceSphere = 4,
    zRcbSurfaceCone = 5,
    zRcbSurfaceTorus = 6,
    zRcbSurfaceExtrusion = 8,
    zRcbSurfaceRevolution = 9,
    zRcbSurfaceOffset = 10,
};

// A box in a surface's parameter space. The constructor takes the u range, then the v range.
class zRcbBoxUV {
public:
    zRcbBoxUV() = default;
    zRcbBoxUV(double uLow, double uHigh, double vLow, double vHigh)
        : uLow_(uLow), uHigh_(uHigh), vLow_(vLow), vHigh_(vHigh) {}

    double ULow() const { return uLow_; }
    double UHigh() const { return uHigh_; }
    double VLow() const { return vLow_; }
    double VHigh() const { return vHigh_; }
    double UMiddle() const { return (uLow_ + uHigh_) / 2; }
    double VMiddle() const { return (vLow_ + vHigh_) / 2; }
    bool operator==(const zRcbBoxUV& o) const {
        return uLow_ == o.uLow_ && uHigh_ == o.uHigh_ && vLow_ == o.vLow_ && vHigh_ == o.vHigh_;
    }

private:
    double uLow_ = 0.0;
    double uHigh_ = 0.0;
    double vLow_ = 0.0;
    double vHigh_ = 0.0;
};

// Every curve and surface object. Objects are copied with Clone; TransformedCopy gives a moved
// copy. The tag is a free 32-bit number that callers attach (a sketch element's id, say); copies
// keep it.
class zRcbGeometry {
public:
    virtual ~zRcbGeometry() = default;

    virtual zRcbGeometry* Clone() const = 0;
    // Moves the object in place. A reflection keeps every point's image exact; frames stay
    // right-handed (their Z is rebuilt as X x Y), so a reflected circle runs the other way
    // round its new normal.
    virtual void Transform(const zRXform& xform) = 0;
    // A new copy moved by the transform; the caller owns it.
    zRcbGeometry* TransformedCopy(const zRXform& xform) const;

    // True when the two objects describe the same point set in the same form (same type, same
    // defining data within tolerance); the parametrisation may differ, so a reversed line or a
    // circle with another start direction still coincides.
    virtual bool CoincidentForms(const zRcbGeometry& other, double tolerance = 1e-7) const;
    // A one-line description for logs.
    virtual std::string Dump() const;

    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }

protected:
    zRcbGeometry() = default;
    zRcbGeometry(const zRcbGeometry&) = default;
    zRcbGeometry& operator=(const zRcbGeometry&) = default;

private:
    std::int32_t tag_ = 0;
};

// Geometry that has an axis: lines, circles, ellipses, planes (their normal line), cylinders,
// cones, spheres, tori and surfaces of revolution.
class zRcbHasAxis {
public:
    virtual ~zRcbHasAxis() = default;
    virtual zRcbAxis Axis() const = 0;
};

// Geometry placed by a frame: circles, ellipses, planes, cylinders, cones, spheres and tori. The
// axis is the frame's Z axis.
class zRcbHasFrame : public zRcbHasAxis {
public:
    virtual const zRcbFrame& Frame() const = 0;
    zRcbAxis Axis() const override { return Frame().Axis(); }
};
