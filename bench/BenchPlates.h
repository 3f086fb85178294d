// Plates with about 100, 400 or 1600 faces for the benchmarks: a square face with a grid of
// round holes swept 2 mm up, made directly by OpenCASCADE once per program (no boolean, so the
// largest takes milliseconds) and entered as a body of the current partition; and one more hole
// cut in its margin, the cut made once and entered through the layer's body replacement as a
// boolean enters it. Failures answer 0 or false; nothing here throws.
#pragma once

#include "EntityTable.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS_Iterator.hxx>
#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <map>

namespace bench {

inline PK_AXIS2_sf_t Basis(double x, double y, double z) {
    return PK_AXIS2_sf_t{{{x, y, z}}, {{0, 0, 1}}, {{1, 0, 0}}};
}

// Holes of radius 1 on a 5 mm grid; a margin of 10 mm on every side leaves room for the
// benchmarks' own cuts.
inline int PlateColumns(int faces) {
    return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(faces - 6))));
}
inline double PlateSide(int faces) {
    return 5.0 * PlateColumns(faces) + 20.0;
}

// The plate's base: the square face at z = 0 with its grid of faces - 6 round holes.
inline const TopoDS_Face& PlateBaseFace(int faces) {
    static std::map<int, TopoDS_Face> made;
    TopoDS_Face& base = made[faces];
    if (!base.IsNull())
        return base;
    const int columns = PlateColumns(faces);
    const double half = PlateSide(faces) / 2, first = -2.5 * (columns - 1);
    BRepBuilderAPI_MakeFace face(gp_Pln(), -half, half, -half, half);
    for (int i = 0; i < faces - 6; ++i) {
        gp_Ax2 axis(gp_Pnt(first + 5.0 * (i % columns), first + 5.0 * (i / columns), 0),
                    gp_Dir(0, 0, -1));  // clockwise seen from above: a hole
        Handle(Geom_Circle) circle = new Geom_Circle(axis, 1.0);
        face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
    }
    return base = face.Face();
}

// The plate's shape: 6 faces of the block and one per hole.
inline const TopoDS_Shape& PlateShape(int faces) {
    static std::map<int, TopoDS_Shape> made;
    TopoDS_Shape& shape = made[faces];
    if (shape.IsNull())
        shape = BRepPrimAPI_MakePrism(PlateBaseFace(faces), gp_Vec(0, 0, 2)).Shape();
    return shape;
}

inline PK_BODY_t MakePlate(int faces) {
    if (!qzmodel::SessionRunning())
        return 0;
    return qzmodel::CreateBodyFromShape(PlateShape(faces));
}

// The plate with a through hole of radius 0.5 in its margin, and the cut's history.
struct Cut {
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;
};
inline const Cut& PlateCut(int faces) {
    static std::map<int, Cut> made;
    Cut& cut = made[faces];
    if (!cut.shape.IsNull())
        return cut;
    const double x = -PlateSide(faces) / 2 + 5;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(PlateShape(faces));
    tools.Append(
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, x, -1), gp_Dir(0, 0, 1)), 0.5, 4).Shape());
    BRepAlgoAPI_Cut operation;
    operation.SetArguments(arguments);
    operation.SetTools(tools);
    operation.SetNonDestructive(Standard_True);
    operation.SetRunParallel(Standard_False);
    operation.Build();
    operation.SimplifyResult(Standard_True, Standard_True);
    cut.shape = operation.Shape();
    if (cut.shape.ShapeType() == TopAbs_COMPOUND) {
        TopoDS_Iterator only(cut.shape);
        if (only.More())
            cut.shape = only.Value();
    }
    cut.history = operation.History();
    return cut;
}

// Gives the plate (as PlateShape made it) the cut's shape, as the layer's boolean does.
inline bool ApplyCut(PK_BODY_t plate, int faces) {
    const Cut& cut = PlateCut(faces);
    try {
        qzmodel::Edit edit;
        qzmodel::ReplaceBodyShape(edit, plate, cut.shape, cut.history);
        edit.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

inline int FacesOf(PK_BODY_t body) {
    int n = 0;
    PK_BODY_ask_faces(body, &n, nullptr);
    return n;
}

}  // namespace bench
