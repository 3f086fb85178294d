// OpenCASCADE work that several benchmarks' direct sides share: a plate with a round boss and
// the boss patterned by defeaturing, the feature's moved copies and fuses; the auxiliary spine
// of a twist law; a loft of two wires by ThruSections; a square sheet split by sketch edges with
// the unwanted faces removed. Each checks its result as the layer does; a failure answers false;
// nothing here throws.
#pragma once

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools_ReShape.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "BenchUnite.h"

#include <cmath>
#include <vector>

namespace bench {

inline bool Valid(const TopoDS_Shape& shape) {
    return BRepCheck_Analyzer(shape).IsValid();
}

// A plate 2 * halfLength x 10 x 2 centred on the origin in x and y, with a round boss of radius
// 1 and height 1 on its top, 4 in from its -x end.
inline TopoDS_Shape PlateWithBoss(double halfLength) {
    TopoDS_Shape plate =
        BRepPrimAPI_MakeBox(gp_Pnt(-halfLength, -5, 0), 2 * halfLength, 10, 2).Shape();
    TopoDS_Shape boss =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-halfLength + 4, 0, 2), gp_Dir(0, 0, 1)), 1, 1)
            .Shape();
    return Unite(plate, boss);
}

// The boss's wall and end: the faces above the plate's top.
inline std::vector<TopoDS_Shape> BossFaces(const TopoDS_Shape& body) {
    std::vector<TopoDS_Shape> faces;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(body, TopAbs_FACE, map);
    for (int i = 1; i <= map.Extent(); ++i) {
        Bnd_Box box;
        BRepBndLib::Add(map(i), box);
        if (box.CornerMin().Z() > 1.99 && box.CornerMax().Z() > 2.01)
            faces.push_back(map(i));
    }
    return faces;
}

inline gp_Trsf Shift(double x) {
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(x, 0, 0));
    return shift;
}

// The layer's face pattern done directly: the feature (the body less the body without the
// faces) moved by each transform and united with the body in turn.
inline bool PatternFacesDirect(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                               const std::vector<gp_Trsf>& transforms) {
    BRepAlgoAPI_Defeaturing defeaturing;
    defeaturing.SetShape(body);
    for (const TopoDS_Shape& face : faces)
        defeaturing.AddFaceToRemove(face);
    defeaturing.SetRunParallel(Standard_False);
    defeaturing.SetToFillHistory(Standard_False);
    defeaturing.Build();
    BRepAlgoAPI_Cut feature;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(body);
    tools.Append(defeaturing.Shape());
    feature.SetArguments(arguments);
    feature.SetTools(tools);
    feature.SetNonDestructive(Standard_True);
    feature.SetRunParallel(Standard_False);
    feature.Build();
    feature.SimplifyResult(Standard_True, Standard_True);
    TopoDS_Shape patterned = body;
    for (const gp_Trsf& transform : transforms)
        patterned =
            Unite(patterned, BRepBuilderAPI_Transform(feature.Shape(), transform, true).Shape());
    return Valid(patterned);
}

// The spine the twist law (0, 0.5, 1) over the angles (0, 2 pi turns) makes along a path of the
// length on the z axis: on a cylinder of that radius about the axis, the angle rising with the
// distance. The pipe turns its sections towards it.
inline TopoDS_Wire TwistSpine(double turns, double length) {
    TColgp_Array1OfPnt2d poles(1, 3);
    poles(1) = gp_Pnt2d(0, 0);
    poles(2) = gp_Pnt2d(M_PI * turns, 0.5 * length);
    poles(3) = gp_Pnt2d(2 * M_PI * turns, length);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 2 * M_PI * turns;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(3);
    Handle(Geom2d_BSplineCurve) law = new Geom2d_BSplineCurve(poles, knots, multiplicities, 2);
    Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), length);
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(law, cylinder).Edge();
    BRepLib::BuildCurve3d(edge, 1e-7, GeomAbs_C2, 14, 200);
    return BRepBuilderAPI_MakeWire(edge).Wire();
}

// A solid lofted through the two wires, as the layer lofts matched sections.
inline bool LoftDirect(const TopoDS_Wire& first, const TopoDS_Wire& second) {
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False, 1e-5);
    loft.CheckCompatibility(Standard_False);
    loft.AddWire(first);
    loft.AddWire(second);
    loft.Build();
    return loft.IsDone() && Valid(loft.Shape());
}

inline int WireCount(const TopoDS_Shape& face) {
    int wires = 0;
    for (TopExp_Explorer wire(face, TopAbs_WIRE); wire.More(); wire.Next())
        ++wires;
    return wires;
}

// The edges of a sketch of a square of the half side about the origin in z = 0 with circles of
// radius 1 about the centres.
inline TopTools_ListOfShape SquareAndCircleEdges(double halfSide,
                                                 const std::vector<gp_Pnt>& centres) {
    TopTools_ListOfShape edges;
    const gp_Pnt corners[4] = {gp_Pnt(-halfSide, -halfSide, 0), gp_Pnt(halfSide, -halfSide, 0),
                               gp_Pnt(halfSide, halfSide, 0), gp_Pnt(-halfSide, halfSide, 0)};
    for (int i = 0; i < 4; ++i)
        edges.Append(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % 4]).Edge());
    for (const gp_Pnt& centre : centres)
        edges.Append(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, gp::DZ()), 1.0)).Edge());
    return edges;
}

// The sheet split by the edges, checked, and every face without `keptWires` wires removed: the
// splitter work of making a sheet from sketch curves by imprinting.
inline bool SplitSheetDirect(const TopoDS_Face& sheet, const TopTools_ListOfShape& edges,
                             int keptWires) {
    TopTools_ListOfShape arguments;
    arguments.Append(sheet);
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(arguments);
    splitter.SetTools(edges);
    splitter.SetNonDestructive(Standard_True);
    splitter.SetRunParallel(Standard_False);
    splitter.Build();
    const bool valid = Valid(splitter.Shape());
    BRepTools_ReShape reshape;
    for (TopExp_Explorer face(splitter.Shape(), TopAbs_FACE); face.More(); face.Next())
        if (WireCount(face.Current()) != keptWires)
            reshape.Remove(face.Current());
    return valid && !reshape.Apply(splitter.Shape()).IsNull();
}

}  // namespace bench
