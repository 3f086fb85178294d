// The frame of the sketch requests on top of the request frame: block logging, the active
// sketch and profile, one transaction per request, lengths between the document's unit and the
// metres the sketch stores, the input and result echo, and the attaching and snapping of a new
// 2D curve. A refusal logs its line and answers 0; an exception aborts the request's
// transaction, is logged by the request frame and answers 0.
#pragma once

#include "interface/QzInterfaceFrame.h"
#include "sketch/QzGeom2d.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRcbPlane.h"

class QzPart;
class QzSketch2d;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Sketch requests without a document log the error line and leave their block open.
inline constexpr QzFrameOptions kSketchRequest{.missingDocument = QzMissingDocument::ErrorLine};

// The tolerance within which a new curve's key points snap to the sketch's key points.
inline constexpr double kSketchSnapTolerance = 1e-4;

// Lengths between the document's length unit, in which requests give and receive coordinates
// and radii, and the metres the sketch stores.
class QzSketchLengths {
public:
    explicit QzSketchLengths(QzModelDoc* document);
    // A coordinate or length of a request in metres; false with an error line for a value that
    // is not finite. Negative values are coordinates like any other.
    bool ToSystem(double value, double& metres) const;
    bool ToSystem(const double* values, int count, double* metres) const;
    // A stored length in the document's unit.
    double ToDocument(double metres) const { return metres / scale_; }
    zRPoint3<double> ToDocument(const zRPoint3<double>& metres) const;

private:
    QzModelDoc* document_;
    double scale_;
};

// One info line: a tab, "[Info] " and the text.
void LogSketchInfo(const std::string& text);
// "label" followed by the values in fixed notation joined by ", " and ")"; the label carries
// its opening "(" (as in "center = ("). A null list shows no values.
std::string PointEcho(const char* label, const double* values, int count);
std::string PointEcho(const char* label, const zRPoint2<double>& point);
// "label" followed by the value in fixed notation.
std::string LengthEcho(const char* label, double value);
// The first echo line of every sketch request.
void EchoUser(std::uint32_t user);

// What a 2D curve request makes its curve from: the sketch plane and the document's unit.
class QzSketchInput {
public:
    QzSketchInput(QzModelDoc* document, const zRcbPlane& plane);
    // A model-space point (three numbers in the document's unit) as the (u, v) in metres of its
    // foot on the sketch plane; false, with an error line, for a null or non-finite point.
    bool ModelPoint(const double* xyz, zRPoint2<double>& uv) const;
    // Sketch coordinates (two numbers in the document's unit) in metres; false as above.
    bool SketchPoint(const double* uv, zRPoint2<double>& metres) const;
    // A radius or other length in metres; false for a value that is not finite.
    bool Length(double value, double& metres) const;
    // A point of the sketch, given in metres, as its echo in the document's unit.
    std::string Echo(const char* label, const zRPoint2<double>& metres) const;
    const QzSketchLengths& Lengths() const { return lengths_; }

private:
    QzSketchLengths lengths_;
    zRcbPlane plane_;
};

// What a curve request adds: its transaction, its success line and the label of its id line.
struct QzSketchCurveKind {
    const char* transaction;
    const char* createdLine;
    const char* idLabel;
};

// A new curve and the lines that echo its values after its id; no curve for a refusal.
struct QzMadeCurve {
    std::unique_ptr<QzGeom2d> curve;
    std::vector<std::string> values;
};

using QzMakeCurve2d = std::function<QzMadeCurve(const QzSketchInput&)>;

// Steps of a curve request after its echo: the active 2D sketch ("Cannot find the active sketch
// in part!", no "}"), its profile (none: "}" and 0), the transaction, the curve that `make`
// builds added to the profile and owned by the sketch, the result echo, the automatic
// constraints and the commit. Answers the curve's id, 0 when nothing was made.
std::int64_t AddSketchCurve2d(QzRequestFrame& frame, const QzSketchCurveKind& kind,
                              const QzMakeCurve2d& make);

// The number of constraints the sketch lists, undone ones included.
std::size_t CountListedConstraints(const QzSketch2d& sketch);
// After an aborted transaction: the constraints listed after the first constraintsBefore that
// are undone have no transaction left to bring them back, so they leave the sketch for good.
void DropAbortedConstraints(QzSketch2d& sketch, std::size_t constraintsBefore);

// A sketch request in the request frame: its block, the echo of the user, of `lines` and of an
// empty line, then the work.
template <class Work>
auto RunSketchRequest(const QzFrameEntry& entry, std::uint32_t user, const QzFrameOptions& options,
                      const std::vector<std::string>& lines, Work&& work) {
    return RunFramed(
        entry, user, options,
        [&] {
            EchoUser(user);
            for (const std::string& line : lines) {
                LogSketchInfo(line);
            }
            LogLine("");
        },
        std::forward<Work>(work));
}

// The active document as a part; null, with the error line when one is given, for another.
QzPart* ActivePartOrError(const QzRequestFrame& frame, const char* error);

// A whole 2D curve request: the request frame with its block and echo, then AddSketchCurve2d.
inline std::int64_t RunSketchCurve2d(const QzFrameEntry& entry, std::uint32_t user,
                                     const QzSketchCurveKind& kind,
                                     const std::vector<std::string>& echo,
                                     const QzMakeCurve2d& make) {
    return RunSketchRequest(entry, user, kSketchRequest, echo, [&](QzRequestFrame& frame) {
        return AddSketchCurve2d(frame, kind, make);
    });
}
