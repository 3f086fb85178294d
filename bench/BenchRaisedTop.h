// The raised-top modification of the replacement benchmarks: the OpenCASCADE work of giving a
// solid's top face a new plane done directly, for comparison with the layer. Its edges go where
// the new plane meets their other faces and its vertices where those edges meet; a shape it
// cannot handle throws from OpenCASCADE's intersectors.
#pragma once

#include <BRepTools_Modification.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <map>
#include <tuple>
#include <utility>

namespace bench {

// The top plane replaced, its edges where the new plane meets the sides, its vertices where
// those edges meet the third face, every pcurve of a changed edge projected.
class RaisedTop : public BRepTools_Modification {
public:
    RaisedTop(const TopoDS_Shape& box, const TopoDS_Face& top, const Handle(Geom_Plane) & plane)
        : top_(top), plane_(plane) {
        TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
        TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
        for (TopExp_Explorer e(top, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Shape& edge = e.Current();
            for (const TopoDS_Shape& face : facesOfEdge.FindFromKey(edge))
                if (!face.IsSame(top)) {
                    GeomAPI_IntSS meeting(plane, BRep_Tool::Surface(TopoDS::Face(face)), 1e-6);
                    curves_[edge.TShape().get()] = meeting.Line(1);
                    sides_[edge.TShape().get()] = BRep_Tool::Surface(TopoDS::Face(face));
                }
        }
        // Each top vertex: the first top edge's new curve at it met with the other side; the
        // vertex of a closed edge alone goes to the nearest point of its new curve.
        TopTools_IndexedDataMapOfShapeListOfShape edgesOfVertex;
        TopExp::MapShapesAndAncestors(top, TopAbs_VERTEX, TopAbs_EDGE, edgesOfVertex);
        for (int i = 1; i <= edgesOfVertex.Extent(); ++i) {
            const TopTools_ListOfShape& edges = edgesOfVertex(i);
            const TopoDS_Vertex& vertex = TopoDS::Vertex(edgesOfVertex.FindKey(i));
            const Handle(Geom_Curve)& curve = curves_[edges.First().TShape().get()];
            if (edges.First().IsSame(edges.Last())) {
                points_[vertex.TShape().get()] =
                    GeomAPI_ProjectPointOnCurve(BRep_Tool::Pnt(vertex), curve).NearestPoint();
                continue;
            }
            GeomAPI_IntCS meeting(curve, sides_[edges.Last().TShape().get()]);
            points_[vertex.TShape().get()] = meeting.Point(1);
        }
        // Each new curve's range between its new vertices, the curve turned to run as the edge.
        for (TopExp_Explorer e(top, TopAbs_EDGE); e.More(); e.Next()) {
            TopoDS_Vertex from, to;
            TopExp::Vertices(TopoDS::Edge(e.Current().Oriented(TopAbs_FORWARD)), from, to);
            Handle(Geom_Curve)& curve = curves_[e.Current().TShape().get()];
            auto at = [&](const TopoDS_Vertex& v) {
                return GeomAPI_ProjectPointOnCurve(points_[v.TShape().get()], curve)
                    .LowerDistanceParameter();
            };
            if (at(from) > at(to))
                curve = curve->Reversed();
            ranges_[e.Current().TShape().get()] = {at(from), at(to)};
        }
    }
    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface) & surface,
                                TopLoc_Location& location, Standard_Real& tolerance,
                                Standard_Boolean& revWires, Standard_Boolean& revFace) override {
        if (!face.IsSame(top_))
            return Standard_False;
        surface = plane_;
        location = TopLoc_Location();
        tolerance = 1e-6;
        revWires = revFace = Standard_False;
        return Standard_True;
    }
    Standard_Boolean NewCurve(const TopoDS_Edge& edge, Handle(Geom_Curve) & curve,
                              TopLoc_Location& location, Standard_Real& tolerance) override {
        auto found = curves_.find(edge.TShape().get());
        if (found == curves_.end())
            return Standard_False;
        curve = found->second;
        location = TopLoc_Location();
        tolerance = 1e-6;
        return Standard_True;
    }
    Standard_Boolean NewPoint(const TopoDS_Vertex& vertex, gp_Pnt& point,
                              Standard_Real& tolerance) override {
        auto found = points_.find(vertex.TShape().get());
        if (found == points_.end())
            return Standard_False;
        point = found->second;
        tolerance = 1e-6;
        return Standard_True;
    }
    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve) & pcurve, Standard_Real& tolerance) override {
        if (!curves_.count(edge.TShape().get()) && !face.IsSame(top_))
            return Standard_False;
        double first, last;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        auto changed = curves_.find(edge.TShape().get());
        if (changed != curves_.end()) {
            curve = changed->second;
            std::tie(first, last) = ranges_[edge.TShape().get()];
        }
        Handle(Geom_Surface) surface =
            face.IsSame(top_) ? Handle(Geom_Surface)(plane_) : BRep_Tool::Surface(face);
        tolerance = 1e-6;
        pcurve = GeomProjLib::Curve2d(curve, first, last, surface, tolerance);
        return !pcurve.IsNull();
    }
    Standard_Boolean NewParameter(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge,
                                  Standard_Real& parameter, Standard_Real& tolerance) override {
        auto point = points_.find(vertex.TShape().get());
        if (point == points_.end())
            return Standard_False;
        TopAbs_Orientation along = vertex.Orientation();
        if (edge.Orientation() == TopAbs_REVERSED)
            along = TopAbs::Reverse(along);
        auto range = ranges_.find(edge.TShape().get());
        if (range != ranges_.end()) {
            parameter = along == TopAbs_FORWARD ? range->second.first : range->second.second;
        } else {
            double first, last;
            Handle(Geom_Curve) onto = BRep_Tool::Curve(edge, first, last);
            parameter = GeomAPI_ProjectPointOnCurve(point->second, onto).LowerDistanceParameter();
        }
        tolerance = 1e-6;
        return Standard_True;
    }
    GeomAbs_Shape Continuity(const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&,
                             const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override {
        return GeomAbs_C0;
    }

private:
    TopoDS_Face top_;
    Handle(Geom_Plane) plane_;
    std::map<const void*, Handle(Geom_Curve)> curves_;
    std::map<const void*, Handle(Geom_Surface)> sides_;
    std::map<const void*, gp_Pnt> points_;
    std::map<const void*, std::pair<double, double>> ranges_;
};

}  // namespace bench
