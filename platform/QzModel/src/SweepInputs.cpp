// The inputs of the sweeps along a path: copies of the path's wire and of the profile's
// section. Bad inputs throw PkFailure.
#include "SweepInputs.h"

#include "ModellingResult.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

namespace qzmodel {

// The pipe gives the path new parameter curves, and joining a record's edges into a wire would
// change them: the algorithms work on a copy.
TopoDS_Wire PathWire(PK_BODY_t path, PK_VERTEX_t start) {
    const BodyData& data = BodyOf(path);
    Require(data.type == PK_BODY_type_wire_c, PK_ERROR_bad_value, path);
    ShapeCopy copy = CopyForAlgorithm(data.shape);
    TopExp_Explorer wires(copy.shape, TopAbs_WIRE);
    TopoDS_Wire wire;
    if (wires.More()) {
        wire = TopoDS::Wire(wires.Current());
        wires.Next();
        Require(!wires.More(), PK_ERROR_bad_value, path);
    } else {
        BRepBuilderAPI_MakeWire joined;
        for (TopExp_Explorer edge(copy.shape, TopAbs_EDGE); edge.More(); edge.Next())
            joined.Add(TopoDS::Edge(edge.Current()));
        Require(joined.IsDone(), PK_ERROR_bad_value, path);
        wire = joined.Wire();
    }
    if (start == 0)
        return wire;
    Require(RecordOfClass(start, PK_CLASS_vertex).body == path, PK_ERROR_bad_value, start);
    TopoDS_Vertex first, last;
    TopExp::Vertices(wire, first, last);
    const TopTools_ListOfShape& images = copy.history->Modified(TopolOf(start).shape);
    TopoDS_Shape vertex = images.IsEmpty() ? TopolOf(start).shape : images.First();
    if (wire.Closed() || vertex.IsSame(first))
        return wire;
    // Only an end of an open path can start the sweep.
    Require(vertex.IsSame(last), PK_ERROR_bad_value, start);
    return TopoDS::Wire(wire.Reversed());
}

TopoDS_Shape SectionOf(const BodyData& profile, PK_BODY_t tag) {
    TopoDS_Shape shape = CopyForAlgorithm(profile.shape).shape;
    if (profile.type == PK_BODY_type_sheet_c) {
        TopExp_Explorer faces(shape, TopAbs_FACE);
        TopoDS_Face face = TopoDS::Face(faces.Current());
        faces.Next();
        Require(!faces.More(), PK_ERROR_bad_value, tag);  // one face makes one section
        return BRepTools::OuterWire(face);
    }
    TopExp_Explorer wires(shape, TopAbs_WIRE);
    if (wires.More())
        return wires.Current();
    BRepBuilderAPI_MakeWire joined;
    for (TopExp_Explorer edge(shape, TopAbs_EDGE); edge.More(); edge.Next())
        joined.Add(TopoDS::Edge(edge.Current()));
    Require(joined.IsDone(), PK_ERROR_bad_value, tag);
    return joined.Wire();
}

}  // namespace qzmodel
