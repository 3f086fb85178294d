// zRcbEllipse: closed-form evaluation; projection, length and boxes come from the shared curve
// code. Nothing fails.
#include "zRCommonBase/zRcbEllipse.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include <algorithm>
#include <cmath>

// Keeps an ellipse as a frame and two radii along the frame's X and Y, with the angle t as
// parameter over one full turn. Points and derivatives come directly from sine and cosine.
// Projection works in the frame's own coordinates and searches for the nearest angle numerically.
// The first radius need not be the larger one, so comparing two ellipses has to find the major
// axis first.
void zRcbEllipse::Transform(const zRXform& xform) {
    frame_.Transform(xform);
    // The frame makes its axes unit length again when transformed, so the scale must be applied to
    // the radii here. The absolute value keeps them from turning negative under a negative scale.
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
    // Picks the axis that carries the larger radius, so radii 5, 3 can match radii 3, 5 in a frame
    // turned by a quarter.
    const auto majorAxis = [](const zRcbEllipse& e) {
        return e.FirstRadius() >= e.SecondRadius() ? e.Frame().DirX() : e.Frame().DirY();
    };
    return majorAxis(*this).Cross(majorAxis(*ellipse)).Length() <= tolerance;
}

zRcbInterval zRcbEllipse::Interval() const {
    return {0.0, zRMathEx::TwoPi};
}

bool zRcbEllipse::IsPeriodic(double* period) const {
    if (period)
        *period = zRMathEx::TwoPi;
    return true;
}

void zRcbEllipse::EvaluateDerivatives(double t, int order,
                                      std::vector<zRVector3<double>>& derivatives) const {
    derivatives.assign(std::max(order, 0) + 1, zRVector3<double>());
    for (int k = 0; k <= order; ++k) {
        // Each derivative of sine and cosine equals a quarter-turn shift of the angle. For k = 1
        // this gives -R sin t along X and r cos t along Y.
        const double a = t + k * zRMathEx::Pi / 2;
        derivatives[k] = frame_.DirX() * (firstRadius_ * std::cos(a)) +
                         frame_.DirY() * (secondRadius_ * std::sin(a));
    }
    // The center is constant, so it belongs to the point alone and not to the derivatives.
    derivatives[0] += Center().AsVector();
}

bool zRcbEllipse::GetPlane(zRcbPlane& plane) const {
    plane = zRcbPlane(frame_);
    return true;
}

int zRcbEllipse::ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range,
                              double& t) const {
    // The height above the plane adds the same amount to every squared distance, so local Z can be
    // ignored.
    const zRPoint3<double> local = frame_.LocalCoordinates(p);
    if (!std::isfinite(local.X()) || !std::isfinite(local.Y()))
        return zRcbInvalidInput;
    const double a = std::min(range.Start(), range.End()), b = std::max(range.Start(), range.End());
    const double R = firstRadius_, r = secondRadius_, x = local.X(), y = local.Y();
    // Squared distance in the plane and its first two derivatives in t.
    const auto distance = [&](double s) {
        const double dx = R * std::cos(s) - x, dy = r * std::sin(s) - y;
        return dx * dx + dy * dy;
    };
    // The ends are tried first because the nearest point of a partial range may be an end where
    // the derivative is not zero.
    double best = a, bestDistance = distance(a);
    if (distance(b) < bestDistance) {
        best = b;
        bestDistance = distance(b);
    }
    // Start Newton's method on the stationarity condition from 32 angles over the range.
    const int starts = 32;
    for (int i = 0; i < starts; ++i) {
        double s = a + (b - a) * (i + 0.5) / starts;
        for (int step = 0; step < 30; ++step) {
            const double c = std::cos(s), n = std::sin(s);
            // g is half the first derivative of the squared distance and h is the derivative of g;
            // the factor 2 cancels in g / h.
            const double g = (r * r - R * R) * n * c + x * R * n - y * r * c;
            const double h = (r * r - R * R) * (c * c - n * n) + x * R * c + y * r * n;
            // Avoids dividing by zero. At the center of a circle g and h vanish everywhere, all
            // angles are equally near, and the start of the range is returned.
            if (h == 0.0)
                break;
            const double next = std::clamp(s - g / h, a, b);
            const bool done = std::abs(next - s) <= 1e-15 * std::max(1.0, std::abs(s));
            s = next;
            if (done)
                break;
        }
        // Newton's method can also settle on a farthest point, so a result counts only if it is
        // nearer than the best so far.
        if (distance(s) < bestDistance) {
            bestDistance = distance(s);
            best = s;
        }
    }
    t = best;
    return zRcbNoError;
}
