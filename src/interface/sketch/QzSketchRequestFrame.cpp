// The sketch request frame. Refusals log their line and answer 0; the request's transaction is
// aborted by its guard on every way out but the commit.
#include "interface/sketch/QzSketchRequestFrame.h"

#include "document/QzPart.h"
#include "interface/QzInterfaceHelpers.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include <cmath>
#include <vector>
#include <string>

// Without a document the scale is 1, so lengths are echoed in metres.
QzSketchLengths::QzSketchLengths(QzModelDoc* document)
    : document_(document), scale_(document != nullptr ? document->LengthUnit().ScaleToSys() : 1.0) {
    if (!(scale_ > 0.0) || !std::isfinite(scale_)) {
        scale_ = 1.0;
    }
}

bool QzSketchLengths::ToSystem(double value, double& metres) const {
    // The conversion works in place, so it gets a copy; the caller's output is written only on
    // success.
    double converted = value;
    if (!ConvertInputLength(document_, false, false, &converted)) {
        return false;
    }
    metres = converted;
    return true;
}

bool QzSketchLengths::ToSystem(const double* values, int count, double* metres) const {
    for (int i = 0; i < count; ++i) {
        // Stops at the first bad value, with the entries before it already written. Callers should
        // use the output only when the answer is true.
        if (!ToSystem(values[i], metres[i])) {
            return false;
        }
    }
    return true;
}

zRPoint3<double> QzSketchLengths::ToDocument(const zRPoint3<double>& metres) const {
    return zRPoint3<double>(ToDocument(metres.X()), ToDocument(metres.Y()), ToDocument(metres.Z()));
}

void LogSketchInfo(const std::string& text) {
    LogMessage(0, text);
}

std::string PointEcho(const char* label, const double* values, int count) {
    std::string text = label;
    // The null test sits in the loop condition, so a null list still yields a closed text such as
    // "center = ()".
    for (int i = 0; values != nullptr && i < count; ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += FixedText(values[i]);
    }
    return text + ")";
}

std::string PointEcho(const char* label, const zRPoint2<double>& point) {
    const double values[2] = {point.X(), point.Y()};
    return PointEcho(label, values, 2);
}

std::string LengthEcho(const char* label, double value) {
    return label + FixedText(value);
}

QzPart* ActivePartOrError(const QzRequestFrame& frame, const char* error) {
    QzModelDoc* document = frame.Document();
    // The type check is what makes the downcast valid. A null error text turns the function into a
    // silent query.
    if (document != nullptr && document->DocType() == QzModelDocType_Part) {
        return static_cast<QzPart*>(document);
    }
    if (error != nullptr) {
        LogError(error);
    }
    return nullptr;
}

void EchoUser(std::uint32_t user) {
    LogSketchInfo("userId = " + std::to_string(user));
}

QzSketchInput::QzSketchInput(QzModelDoc* document, const zRcbPlane& plane)
    : lengths_(document), plane_(plane) {}

bool QzSketchInput::ModelPoint(const double* xyz, zRPoint2<double>& uv) const {
    double metres[3];
    if (!RequireList(3, xyz, "point") || !lengths_.ToSystem(xyz, 3, metres)) {
        return false;
    }
    // Reached only with three finite values, so uv keeps its old content on a refusal.
    uv = ProjectToSketch2d(plane_, zRPoint3<double>(metres[0], metres[1], metres[2]));
    return true;
}

bool QzSketchInput::SketchPoint(const double* uv, zRPoint2<double>& metres) const {
    // These two numbers are already sketch coordinates, so they are converted but not projected
    // onto the plane.
    double converted[2];
    if (!RequireList(2, uv, "point") || !lengths_.ToSystem(uv, 2, converted)) {
        return false;
    }
    metres = zRPoint2<double>(converted[0], converted[1]);
    return true;
}

bool QzSketchInput::Length(double value, double& metres) const {
    return lengths_.ToSystem(value, metres);
}

std::string QzSketchInput::Echo(const char* label, const zRPoint2<double>& metres) const {
    // Divides by the unit's scale: with millimetres, 0.05 m at a scale of 0.001 is shown as 50.
    return PointEcho(
        label, zRPoint2<double>(lengths_.ToDocument(metres.X()), lengths_.ToDocument(metres.Y())));
}

namespace {

// The constraints the sketch lists, undone ones included, in list order. New ones are appended.
std::vector<QzConstraint2d*> ListedConstraints(const QzSketch2d& sketch) {
    std::vector<QzConstraint2d*> listed;
    sketch.EnumerateChildren(
        QzEntityType_Constraint2d,
        [&](QzEntity* constraint) {
            listed.push_back(static_cast<QzConstraint2d*>(constraint));
            // Answering false lets the enumeration go on to the next child.
            return false;
        },
        nullptr);
    return listed;
}

}  // namespace

std::size_t CountListedConstraints(const QzSketch2d& sketch) {
    std::size_t count = 0;
    // Must visit the same children as ListedConstraints, undone ones included, because the count
    // is later used as an index into that list.
    sketch.EnumerateChildren(
        QzEntityType_Constraint2d,
        [&](QzEntity*) {
            ++count;
            return false;
        },
        nullptr);
    return count;
}

void DropAbortedConstraints(QzSketch2d& sketch, std::size_t constraintsBefore) {
    // Works on a copy of the list, since removing constraints changes the sketch's own list during
    // the loop. With 5 constraints before and 8 listed now, entries 5, 6 and 7 are examined.
    const std::vector<QzConstraint2d*> listed = ListedConstraints(sketch);
    for (std::size_t i = constraintsBefore; i < listed.size(); ++i) {
        if (listed[i]->Undone()) {
            sketch.removeConstraint(listed[i], true);
        }
    }
}

namespace {

// After an aborted request: the curve and the constraints it made are undone, and no
// transaction is left that could bring them back, so they leave the sketch for good.
void DropAborted(QzSketch2d& sketch, QzProfile2d& profile, QzGeom2d* curve,
                 std::size_t constraintsBefore) {
    DropAbortedConstraints(sketch, constraintsBefore);
    // The order of the tests matters: the curve is null if the failure came before the profile
    // held it, and its validity is checked before the pointer is used to ask for its state.
    if (curve != nullptr && QzModeler::ValidEntity(curve, true) && curve->Undone()) {
        profile.removeElement(curve, true);
    }
}

// Steps 6 to 11 in the request's transaction; `added` is the curve once the profile holds it.
std::int64_t AttachCurve(QzModelDoc* document, QzSketch2d* sketch, QzProfile2d* profile,
                         const QzSketchCurveKind& kind, const QzMakeCurve2d& make,
                         QzGeom2d*& added) {
    // The guard is local to this function, so the transaction has already been aborted when the
    // caller's handler starts to clean up.
    QzAutoBeginEndTransaction transaction(document, kind.transaction, false, true);
    QzMadeCurve made = make(QzSketchInput(document, sketch->getPlane()));
    // Both refusals leave the success flag unset, so the transaction is aborted; a curve the
    // profile did not take is deleted with `made`.
    if (!made.curve || !profile->addElement(made.curve.get())) {
        return 0;
    }
    // Set through the reference as soon as ownership has passed, so that the caller can find the
    // curve if a later step throws.
    added = made.curve.release();
    added->setOwningSketch2d(sketch);
    const std::int64_t id = added->UUID();
    LogSketchInfo(kind.createdLine);
    LogSketchInfo(kind.idLabel + std::to_string(id));
    for (const std::string& line : made.values) {
        LogSketchInfo(line);
    }
    LogLine("");
    // Snapping needs the curve to be in the profile and owned by the sketch. It still belongs to
    // the transaction, so a failure here also takes back the curve.
    added->AutoConstraintOnSketching(kSketchSnapTolerance);
    transaction.succeeded = true;
    return id;
}

}  // namespace

std::int64_t AddSketchCurve2d(QzRequestFrame& frame, const QzSketchCurveKind& kind,
                              const QzMakeCurve2d& make) {
    QzModelDoc* document = frame.Document();
    QzSketch2d* sketch = GetActiveSketch2d(document);
    if (sketch == nullptr) {
        LogError("Cannot find the active sketch in part!");
        frame.LeaveBlockOpen();
        return 0;
    }
    // The document is treated as a part without a type check of its own; this comes after an
    // active sketch has been found in it.
    QzProfile2d* profile = GetActiveProfile2d(static_cast<QzPart*>(document));
    if (profile == nullptr) {
        return 0;
    }
    // Counted before the transaction, so that the cleanup leaves the constraints that were there
    // earlier alone.
    const std::size_t constraintsBefore = CountListedConstraints(*sketch);
    QzGeom2d* added = nullptr;
    try {
        return AttachCurve(document, sketch, profile, kind, make, added);
    } catch (...) {
        // Runs only for exceptions; a plain refusal returns 0 from AttachCurve without passing
        // through here. The exception is then passed on for the request frame to log.
        DropAborted(*sketch, *profile, added, constraintsBefore);
        throw;
    }
}
