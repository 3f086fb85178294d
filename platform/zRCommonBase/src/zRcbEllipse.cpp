// zRcbEllipse: closed-form evaluation; projection, length and boxes come from the shared curve
// code. Nothing fails.
#include "zRCommonBase/zRcbEllipse.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include <algorithm>
#include <cmath>

void zRcbEllipse::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    firstRadius_ *= std::abs(xform.GetScale());
    secondRadius_ *= std::abs(xform.GetScale());
}

bool zRcbEllipse::CoincidentForms(const zRcbGeometry& other, double tolerance) const {
    const auto* ellipse = dynamic_cast<const zRcbEllipse*>(&other);
    if (!ellipse || Center().DistanceTo(ellipse->Center()) > tolerance ||
        std::abs(MajorRadius() - ellipse->MajorRadius()) > tolerance ||
        std::abs(MinorRadius() - ellipse->MinorRadius()) > tolerance ||
        frame_.DirZ().Cross(ellipse->frame_.DirZ()).Length() > tolerance)
        return false;
    // The major axes must agree too (in either sense) unless the ellipse is a circle.
    if (std::abs(MajorRadius() - MinorRadius()) <= tolerance)
        return true;
    const auto majorAxis = [](const zRcbEllipse& e) {
        return e.FirstRadius() >= e.SecondRadius() ? e.Frame().DirX() : e.Frame().DirY();
    };
    return majorAxis(*this).Cross(majorAxis(*ellipse)).Length() <= tolerance;
}

zRcbInterval zRcbEllipse::Interval() const { return {0.0, zRMathEx::TwoPi}; }

bool zRcbEllipse::IsPeriodic(double* period) const {
    if (period)
        *period = zRMathEx::TwoPi;
    return true;
}

void zRcbEllipse::EvaluateDerivatives(double t, int order, std::vector<zRVector3<double>>& derivatives) const {
    derivatives.assign(std::max(order, 0) + 1, zRVector3<double>());
    for (int k = 0; k <= order; ++k) {
        const double a = t + k * zRMathEx::Pi / 2;
        derivatives[k] = frame_.DirX() * (firstRadius_ * std::cos(a)) + frame_.DirY() * (secondRadius_ * std::sin(a));
    }
    derivatives[0] += Center().AsVector();
}

bool zRcbEllipse::GetPlane(zRcbPlane& plane) const {
    plane = zRcbPlane(frame_);
    return true;
}
