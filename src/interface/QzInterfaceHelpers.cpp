// The shared request helpers. The lookups answer null for what they cannot find; the loggers
// never fail their caller; numbers are written by std::to_chars, which ignores the locale.
#include "interface/QzInterfaceHelpers.h"

#include "document/QzPart.h"
#include "kernel/QzLog.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRMathEx.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRLogger.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// The single-precision 1e-7 as a double: the length below which a direction counts as zero.
constexpr double kDirectionFloor = static_cast<double>(1e-7f);

template <class Sketch>
Sketch* ActiveSketchOf(QzModelDoc* document) {
    // The kind is tested before the static_cast below, which does no check of its own; a null
    // document ends here too.
    if (document == nullptr || !document->IsKindOf(QzEntityType_Part)) {
        return nullptr;
    }
    QzSketchBase* active = static_cast<QzPart*>(document)->getActiveSketch();
    return active != nullptr && active->IsKindOf(Sketch::ClassType()) ? static_cast<Sketch*>(active)
                                                                      : nullptr;
}

template <class Sketch, class Profile>
Profile* ActiveProfileOf(QzPart* part) {
    Sketch* sketch = ActiveSketchOf<Sketch>(part);
    if (sketch == nullptr) {
        return nullptr;
    }
    std::vector<Profile*> profiles = sketch->getValidProfiles();
    if (profiles.empty()) {
        auto profile = std::make_unique<Profile>();
        // The local pointer owns the profile until addProfile answers true. On a refusal it is not
        // released, so the profile is deleted at the end of this block.
        if (sketch->addProfile(profile.get())) {
            profile.release();
        }
        // The vector was filled before the insertion, so it is fetched again. If the sketch does
        // not list the new profile as valid, the result is still null.
        profiles = sketch->getValidProfiles();
    }
    return profiles.empty() ? nullptr : profiles.front();
}

// Each coordinate divided by the length, or all of them zero for a length not above the floor.
template <std::size_t N>
std::array<double, N> Normalised(const double* v) {
    double squared = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        squared += v[i] * v[i];
    }
    const double length = zRMathEx::Sqrt(squared);
    std::array<double, N> unit{};
    // The test prevents a division by zero and also fails for a NaN length, which leaves the
    // zeros. For (3, 4) the length is 5 and the result (0.6, 0.8).
    if (length > kDirectionFloor) {
        for (std::size_t i = 0; i < N; ++i) {
            unit[i] = v[i] / length;
        }
    }
    return unit;
}

template <std::size_t N>
double Dot(const std::array<double, N>& a, const std::array<double, N>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

template <class T, class Text>
bool LogInputValues(int n, const T* values, const char* label, Text text) {
    // A null label becomes empty text, because a std::string must not be built from a null
    // pointer.
    const std::string head = "\tCheck the input " + std::string(label != nullptr ? label : "") +
                             ": n = " + std::to_string(n) + ": ";
    std::string list;
    for (int index = 0; values != nullptr && index < n; ++index) {
        list += text(values[index]);
        list += ", ";
    }
    // Both pieces are written even when the first fails: the second call stands to the left of &&,
    // so it is not skipped.
    const bool begun = QzProcessLogger().WriteLine(head, true, false);
    return QzProcessLogger().WriteLine(list, false, true) && begun;
}

}  // namespace

QzSketch2d* GetActiveSketch2d(QzModelDoc* document) {
    return ActiveSketchOf<QzSketch2d>(document);
}

QzSketch3d* GetActiveSketch3d(QzModelDoc* document) {
    return ActiveSketchOf<QzSketch3d>(document);
}

QzProfile2d* GetActiveProfile2d(QzPart* part) {
    return ActiveProfileOf<QzSketch2d, QzProfile2d>(part);
}

QzProfile3d* GetActiveProfile3d(QzPart* part) {
    return ActiveProfileOf<QzSketch3d, QzProfile3d>(part);
}

zRPoint2<double> ProjectToSketch2d(const zRcbPlane& plane, const zRPoint3<double>& point) {
    zRPoint2<double> uv(0.0, 0.0);
    plane.ProjectPoint(point, uv);
    return uv;
}

double OrientedAngle3d(const double a[3], const double b[3], const double n[3]) {
    const zRVector3<double> va(a[0], a[1], a[2]);
    const zRVector3<double> vb(b[0], b[1], b[2]);
    const zRVector3<double> cross = va.Cross(vb);
    // Both arguments scale with |a||b|, so the lengths cancel and the angle lies in [0, pi]. For a
    // = (1, 0, 0) and b = (0, 1, 0) it is atan2(1, 0) = pi/2; with n = (0, 0, -1) the branch below
    // turns that into 3 pi/2.
    const double angle = zRMathEx::ATan2(cross.Length(), va.Dot(vb));
    const zRVector3<double> normal(n[0], n[1], n[2]);
    // Parallel or opposite vectors have a zero cross product, so they keep 0 or pi whatever the
    // normal is. The test on the angle keeps 2 pi itself out of the range.
    if (cross.Dot(normal) < 0.0 && angle > 0.0) {
        return 2.0 * std::numbers::pi - angle;
    }
    return angle;
}

bool IsPerpendicularDir(const double a[3], const double b[3]) {
    return std::fabs(Dot(Normalised<3>(a), Normalised<3>(b))) < 1e-8;
}

bool IsParallelDir2d(const double a[2], const double b[2]) {
    // The inner fabs maps opposite directions from -1 to 1, so they pass as well. A zero vector
    // gives |0 - 1| = 1 and fails.
    return std::fabs(std::fabs(Dot(Normalised<2>(a), Normalised<2>(b))) - 1.0) < kDirectionFloor;
}

std::string FixedText(double value) {
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters, so 400 are enough.
    std::array<char, 400> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed, 6);
    if (error != std::errc()) {
        return "nan";
    }
    // std::to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(digits.data(), end);
}

bool LogInputDoubles(int n, const double* values, const char* label) {
    return LogInputValues(n, values, label, FixedText);
}

bool LogInputInts(int n, const int* values, const char* label) {
    return LogInputValues(n, values, label, [](int value) { return std::to_string(value); });
}

bool LogInputBools(int n, const bool* values, const char* label) {
    return LogInputValues(n, values, label, [](bool value) { return value ? "1" : "0"; });
}
