// zRcbGeometry: transformed copies and the log description of every geometry kind. Nothing
// here fails.
#include "zRCommonBase/zRcbGeometry.h"

#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbCompositeCurve.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <sstream>

namespace {

// Gives the geometry classes a transformed copy, a default comparison and a one-line text for
// logs. Dump finds the actual kind by trying casts in turn and writes its main values, using the
// small stream helpers for points, vectors and frames. Surfaces built on other geometry call Dump
// on that geometry, so the text nests.
std::ostream& operator<<(std::ostream& out, const zRPoint3<double>& p) {
    return out << "(" << p.X() << ", " << p.Y() << ", " << p.Z() << ")";
}

// Unit vectors are printed through this one too, since they derive from the plain vector.
std::ostream& operator<<(std::ostream& out, const zRVector3<double>& v) {
    return out << "(" << v.X() << ", " << v.Y() << ", " << v.Z() << ")";
}

// Y is left out because in an orthonormal right-handed frame it follows as Z x X. The text starts
// with a space so that it can be appended directly.
void DumpFrame(std::ostream& out, const zRcbFrame& frame) {
    out << " origin " << frame.Origin() << " x " << frame.DirX() << " z " << frame.DirZ();
}

}  // namespace

// The copy comes from Clone as a raw pointer, and the caller has to delete it. The original is not
// changed.
zRcbGeometry* zRcbGeometry::TransformedCopy(const zRXform& xform) const {
    zRcbGeometry* copy = Clone();
    copy->Transform(xform);
    return copy;
}

// Fallback for kinds without a comparison of their own: they coincide with nothing, not even with
// themselves.
bool zRcbGeometry::CoincidentForms(const zRcbGeometry&, double) const {
    return false;
}

std::string zRcbGeometry::Dump() const {
    std::ostringstream out;
    // Ten significant digits keep log lines readable but do not preserve a double exactly: 1/3
    // appears as 0.3333333333.
    out.precision(10);
    // The first cast that succeeds wins, so a class derived from another listed kind would have to
    // be tested before its base.
    if (const auto* line = dynamic_cast<const zRcbLine*>(this)) {
        out << "zRcbLine origin " << line->Origin() << " direction " << line->Direction();
    } else if (const auto* circle = dynamic_cast<const zRcbCircle*>(this)) {
        out << "zRcbCircle radius " << circle->Radius();
        DumpFrame(out, circle->Frame());
    } else if (const auto* ellipse = dynamic_cast<const zRcbEllipse*>(this)) {
        out << "zRcbEllipse radii " << ellipse->FirstRadius() << ", " << ellipse->SecondRadius();
        DumpFrame(out, ellipse->Frame());
    } else if (const auto* bcurve = dynamic_cast<const zRcbBCurve*>(this)) {
        // Only the number of control points is written, and flags appear only when set, as in
        // "zRcbBCurve degree 3 control points 7 rational closed".
        out << "zRcbBCurve degree " << bcurve->Degree() << " control points "
            << bcurve->ControlPoints().size() << (bcurve->IsRational() ? " rational" : "")
            << (bcurve->IsPeriodic() ? " periodic" : "") << (bcurve->IsClosed() ? " closed" : "");
    } else if (const auto* composite = dynamic_cast<const zRcbCompositeCurve*>(this)) {
        out << "zRcbCompositeCurve pieces " << composite->PieceCount();
    } else if (const auto* plane = dynamic_cast<const zRcbPlane*>(this)) {
        out << "zRcbPlane";
        DumpFrame(out, plane->Frame());
    } else if (const auto* cylinder = dynamic_cast<const zRcbCylinder*>(this)) {
        out << "zRcbCylinder radius " << cylinder->Radius();
        DumpFrame(out, cylinder->Frame());
    } else if (const auto* cone = dynamic_cast<const zRcbCone*>(this)) {
        out << "zRcbCone radius " << cone->Radius() << " semi-angle " << cone->SemiAngle();
        DumpFrame(out, cone->Frame());
    } else if (const auto* sphere = dynamic_cast<const zRcbSphere*>(this)) {
        out << "zRcbSphere radius " << sphere->Radius();
        DumpFrame(out, sphere->Frame());
    } else if (const auto* torus = dynamic_cast<const zRcbTorus*>(this)) {
        out << "zRcbTorus radii " << torus->MajorRadius() << ", " << torus->MinorRadius();
        DumpFrame(out, torus->Frame());
    } else if (const auto* offset = dynamic_cast<const zRcbOffsetSurface*>(this)) {
        // The nested call writes to its own stream, so an offset of a plane reads
        // "zRcbOffsetSurface distance 2 of zRcbPlane origin ...".
        out << "zRcbOffsetSurface distance " << offset->Distance() << " of "
            << offset->Underlying().Dump();
    } else if (const auto* extrusion = dynamic_cast<const zRcbExtrusionSurface*>(this)) {
        out << "zRcbExtrusionSurface direction " << extrusion->Direction() << " of "
            << extrusion->Curve().Dump();
    } else if (const auto* revolution = dynamic_cast<const zRcbRevolutionSurface*>(this)) {
        out << "zRcbRevolutionSurface axis " << revolution->Axis().Origin() << " "
            << revolution->Axis().Direction() << " of " << revolution->Curve().Dump();
    } else {
        // A kind without a branch above gets this general name.
        out << "zRcbGeometry";
    }
    return out.str();
}
