// Faceting of bodies: BRepMesh_IncrementalMesh meshes a copy of each body's shape (planes by
// Delabella, the rest by Watson) and its triangulations are read into the indexed tables. Stored
// shapes are never meshed: records are shared with marks, and a triangulation would go into part
// files and deltas. Refusals throw PkFailure; nothing is handed back unless every table is whole.
#include "QzModel/PK_facet.h"

#include "KernelMemory.h"
#include "ModellingResult.h"
#include "TopologyBinding.h"

#include <BRepBndLib.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_DelabellaMeshAlgoFactory.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_MeshAlgoFactory.hxx>
#include <BRep_Builder.hxx>
#include <BRep_PointOnCurve.hxx>
#include <BRep_PointOnCurveOnSurface.hxx>
#include <BRep_PointOnSurface.hxx>
#include <BRep_PointRepresentation.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <IMeshTools_Parameters.hxx>
#include <NCollection_DataMap.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <climits>
#include <functional>
#include <cmath>
#include <numeric>
#include <vector>

using namespace qzmodel;

namespace {

constexpr double kOffAngle = 1.0;  // radians: BRepMesh always limits the angle
constexpr double kOffChordFraction = 0.01;

// The tables of every body faceted so far; fin 3f + k belongs to facet f.
struct FacetTables {
    std::vector<int> facetFace;  // face tag per facet
    std::vector<int> finVertex;  // end vertex per fin
    std::vector<int> finMate;    // -1 when none
    std::vector<int> finEdge;    // (fin, edge tag) pairs
    std::vector<double> points;  // 3 per point
    std::vector<int> vertexPoint;
    std::vector<double> normals;  // 3 per vertex
    std::vector<double> params;   // 2 per vertex
    std::vector<int> pointOf;     // union-find parent per vertex, while a body is read

    int FacetCount() const { return static_cast<int>(facetFace.size()); }
    int VertexCount() const { return static_cast<int>(vertexPoint.size()); }
    int Root(int vertex) {
        while (pointOf[vertex] != vertex)
            vertex = pointOf[vertex] = pointOf[pointOf[vertex]];
        return vertex;
    }
    void SamePoint(int a, int b) {
        a = Root(a), b = Root(b);
        if (a != b)
            pointOf[std::max(a, b)] = std::min(a, b);
    }
};

struct MeshLimits {
    IMeshTools_Parameters parameters;
    bool chordFromBody = false;  // the chord tolerance is a fraction of each body's size
    bool planeFromChord = false;
};

bool Positive(double value) {
    return std::isfinite(value) && value > 0;
}

MeshLimits LimitsOf(const PK_TOPOL_facet_mesh_o_t& control) {
    Require(control.match == PK_facet_match_geometric_c ||
                control.match == PK_facet_match_topological_c,
            PK_ERROR_bad_value);
    Require(control.max_facet_sides == 0 || control.max_facet_sides >= 3, PK_ERROR_bad_value);
    MeshLimits limits;
    IMeshTools_Parameters& p = limits.parameters;
    p.Relative = Standard_False;
    // Faces and edges are meshed on as many threads as OpenCASCADE's pool holds: each face's mesh
    // depends only on its own boundary polygons, so the result is the serial one. The workers
    // touch only the copy being meshed and read its shared geometry, under the caller's lock.
    p.InParallel = Standard_True;
    auto take = [](PK_LOGICAL_t on, double value, double& into) {
        if (on) {
            Require(Positive(value), PK_ERROR_bad_value);
            into = value;
        }
        return on != PK_LOGICAL_false;
    };
    p.Angle = p.AngleInterior = kOffAngle;
    take(control.is_curve_chord_ang, control.curve_chord_ang, p.Angle);
    take(control.is_surface_plane_ang, control.surface_plane_ang, p.AngleInterior);
    limits.chordFromBody = !take(control.is_curve_chord_tol, control.curve_chord_tol, p.Deflection);
    limits.planeFromChord =
        !take(control.is_surface_plane_tol, control.surface_plane_tol, p.DeflectionInterior);
    return limits;
}

void CheckChoice(const PK_TOPOL_facet_choice_o_t& choice) {
    Require(choice.split_strips == PK_facet_split_strips_no_c ||
                choice.split_strips == PK_facet_split_strips_yes_c,
            PK_ERROR_bad_value);
    Require(choice.params == PK_facet_params_no_c || choice.params == PK_facet_params_per_face_c,
            PK_ERROR_bad_value);
}

IMeshTools_Parameters ParametersFor(const MeshLimits& limits, const TopoDS_Shape& shape) {
    IMeshTools_Parameters p = limits.parameters;
    if (limits.chordFromBody) {
        Bnd_Box box;
        BRepBndLib::Add(shape, box, Standard_False);
        double diagonal = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
        p.Deflection = std::max(kOffChordFraction * diagonal, Precision::Confusion());
    }
    if (limits.planeFromChord)
        p.DeflectionInterior = p.Deflection;
    return p;
}

// The fins of one face's facets that start at each node, to find the fin along a node pair.
class FinsFromNode {
public:
    FinsFromNode(int nodes, int firstFin, const std::vector<int>& start,
                 const std::vector<int>& end)
        : firstFin_(firstFin), end_(end), offsets_(nodes + 2, 0), fins_(start.size()) {
        for (int node : start)
            ++offsets_[node + 1];
        std::partial_sum(offsets_.begin(), offsets_.end(), offsets_.begin());
        std::vector<int> fill(offsets_.begin(), offsets_.end() - 1);
        for (size_t fin = 0; fin < start.size(); ++fin)
            fins_[fill[start[fin]]++] = static_cast<int>(fin);
    }
    // The fin running from node a to node b, as a fin index of the tables; -1 when none.
    int Along(int a, int b) const {
        for (int i = offsets_[a]; i < offsets_[a + 1]; ++i)
            if (end_[fins_[i]] == b)
                return firstFin_ + fins_[i];
        return -1;
    }

private:
    int firstFin_;
    const std::vector<int>& end_;
    std::vector<int> offsets_, fins_;
};

// One use of an edge by a face: the face's fins along each segment and the vertices at each
// node of the edge's polygon.
struct EdgeUse {
    std::vector<int> fins;
    std::vector<int> vertices;
};

gp_Dir NormalAt(const Handle(Geom_Surface) & surface, const gp_Pnt2d& uv, const gp_Dir& fallback) {
    gp_Pnt point;
    gp_Vec du, dv;
    surface->D1(uv.X(), uv.Y(), point, du, dv);
    gp_Vec normal = du.Crossed(dv);
    return normal.SquareMagnitude() > 1e-24 ? gp_Dir(normal) : fallback;
}

class BodyFaceter {
public:
    BodyFaceter(FacetTables& tables, const BodyData& body, const TopoDS_Shape& copy,
                const gp_Trsf& placement)
        : t_(tables), body_(body), placement_(placement) {
        TopExp::MapShapes(body.shape, TopAbs_FACE, originalFaces_);
        TopExp::MapShapes(copy, TopAbs_FACE, copyFaces_);
        TopExp::MapShapes(body.shape, TopAbs_EDGE, originalEdges_);
        TopExp::MapShapes(copy, TopAbs_EDGE, copyEdges_);
        uses_.resize(copyEdges_.Extent() + 1);
    }

    void Run() {
        for (PK_FACE_t face : body_.faces)
            AddFace(face, TopoDS::Face(copyFaces_(originalFaces_.FindIndex(TopolOf(face).shape))));
        for (int e = 1; e <= copyEdges_.Extent(); ++e)
            JoinAlongEdge(e);
    }

private:
    void AddFace(PK_FACE_t tag, const TopoDS_Face& face) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
        Require(!mesh.IsNull() && mesh->NbTriangles() > 0 && mesh->HasUVNodes(),
                PK_ERROR_modelling_failed, tag);
        const int nodes = mesh->NbNodes(), triangles = mesh->NbTriangles();
        Require(t_.VertexCount() < INT_MAX / 2 - nodes &&
                    t_.finVertex.size() < size_t(INT_MAX / 2) - 3 * size_t(triangles),
                PK_ERROR_modelling_failed, tag);
        const int firstVertex = t_.VertexCount(), firstFin = static_cast<int>(t_.finVertex.size());
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        gp_Trsf toModel = placement_ * location.Transformation();
        // Counter-clockwise about the outward normal: a reversed face or a mirroring placement
        // turns the triangulation's winding.
        const bool flip = reversed != toModel.IsNegative();
        std::vector<int> same = PoleNodes(face, mesh, location);
        std::vector<int> start, end;
        start.reserve(3 * triangles);
        end.reserve(3 * triangles);
        for (int i = 1; i <= triangles; ++i) {
            int n[3];
            mesh->Triangle(i).Get(n[0], n[1], n[2]);
            for (int& node : n)
                --node;
            // A triangle with two corners at a pole has no area and no outward side.
            if (same[n[0]] == same[n[1]] || same[n[1]] == same[n[2]] || same[n[2]] == same[n[0]])
                continue;
            if (flip)
                std::swap(n[1], n[2]);
            t_.facetFace.push_back(tag);
            for (int k = 0; k < 3; ++k) {
                start.push_back(same[n[k]]);
                end.push_back(same[n[(k + 1) % 3]]);
                t_.finVertex.push_back(firstVertex + n[(k + 1) % 3]);
            }
        }
        Require(!start.empty(), PK_ERROR_modelling_failed, tag);
        AddVertices(face, *mesh, toModel, reversed);
        FinsFromNode fins(nodes, firstFin, start, end);
        for (size_t fin = 0; fin < start.size(); ++fin)
            t_.finMate.push_back(fins.Along(end[fin], start[fin]));
        for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next())
            AddEdgeUse(TopoDS::Edge(edge.Current()), mesh, location, fins, same, firstVertex);
    }

    // Per node of the face's mesh, the node it stands for when fins are matched: the first
    // node of a degenerate edge's polygon for every node along it (they lie at one point),
    // the node itself otherwise.
    static std::vector<int> PoleNodes(const TopoDS_Face& face,
                                      const Handle(Poly_Triangulation) & mesh,
                                      const TopLoc_Location& location) {
        std::vector<int> same(mesh->NbNodes());
        std::iota(same.begin(), same.end(), 0);
        for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(edge.Current());
            if (!BRep_Tool::Degenerated(e))
                continue;
            const Handle(Poly_PolygonOnTriangulation)& polygon =
                BRep_Tool::PolygonOnTriangulation(e, mesh, location);
            if (polygon.IsNull())
                continue;
            for (int k = 1; k <= polygon->NbNodes(); ++k)
                same[polygon->Node(k) - 1] = polygon->Node(1) - 1;
        }
        return same;
    }

    void AddVertices(const TopoDS_Face& face, const Poly_Triangulation& mesh,
                     const gp_Trsf& toModel, bool reversed) {
        TopLoc_Location surfaceLocation;
        Handle(Geom_Surface) surface = BRep_Tool::Surface(face, surfaceLocation);
        gp_Trsf toSurface = placement_ * surfaceLocation.Transformation();
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
        const gp_Dir axis = plane.IsNull() ? gp_Dir(0, 0, 1) : plane->Axis().Direction();
        for (int i = 1; i <= mesh.NbNodes(); ++i) {
            const int vertex = t_.VertexCount();
            t_.pointOf.push_back(vertex);
            t_.vertexPoint.push_back(-1);
            gp_Pnt point = mesh.Node(i).Transformed(toModel);
            for (double c : {point.X(), point.Y(), point.Z()})
                t_.points.push_back(c);
            gp_Pnt2d uv = mesh.UVNode(i);
            gp_Dir normal = plane.IsNull() ? NormalAt(surface, uv, FallbackNormal(mesh, i)) : axis;
            normal.Transform(toSurface);
            if (reversed)
                normal.Reverse();
            for (double c : {normal.X(), normal.Y(), normal.Z()})
                t_.normals.push_back(c);
            t_.params.push_back(uv.X());
            t_.params.push_back(uv.Y());
        }
    }

    // Where the surface has no normal (a pole), the mesh's own: the sum of the normals of
    // the node's triangles, in the surface's frame.
    static gp_Dir FallbackNormal(const Poly_Triangulation& mesh, int node) {
        gp_Vec sum;
        for (int i = 1; i <= mesh.NbTriangles(); ++i) {
            int n[3];
            mesh.Triangle(i).Get(n[0], n[1], n[2]);
            if (n[0] != node && n[1] != node && n[2] != node)
                continue;
            gp_Vec a(mesh.Node(n[0]), mesh.Node(n[1])), b(mesh.Node(n[0]), mesh.Node(n[2]));
            sum += a.Crossed(b);
        }
        return sum.SquareMagnitude() > 1e-24 ? gp_Dir(sum) : gp_Dir(0, 0, 1);
    }

    void AddEdgeUse(const TopoDS_Edge& edge, const Handle(Poly_Triangulation) & mesh,
                    const TopLoc_Location& location, const FinsFromNode& fins,
                    const std::vector<int>& same, int firstVertex) {
        const Handle(Poly_PolygonOnTriangulation)& polygon =
            BRep_Tool::PolygonOnTriangulation(edge, mesh, location);
        if (polygon.IsNull())
            return;
        EdgeUse use;
        for (int k = 1; k <= polygon->NbNodes(); ++k) {
            int node = polygon->Node(k) - 1;
            use.vertices.push_back(firstVertex + node);
            if (k == 1)
                continue;
            int a = same[polygon->Node(k - 1) - 1], b = same[node];
            int fin = fins.Along(a, b);
            use.fins.push_back(fin >= 0 ? fin : fins.Along(b, a));
        }
        uses_[copyEdges_.FindIndex(edge)].push_back(std::move(use));
    }

    // The uses of one edge: the points along it are one, two uses mate their fins, and fins on
    // an entity edge name it. A degenerate edge's nodes all lie at its one point.
    void JoinAlongEdge(int e) {
        std::vector<EdgeUse>& uses = uses_[e];
        if (uses.empty())
            return;
        if (BRep_Tool::Degenerated(TopoDS::Edge(copyEdges_(e))))
            for (const EdgeUse& use : uses)
                for (int vertex : use.vertices)
                    t_.SamePoint(use.vertices.front(), vertex);
        if (uses.size() == 2 && uses[0].vertices.size() == uses[1].vertices.size()) {
            for (size_t k = 0; k < uses[0].vertices.size(); ++k)
                t_.SamePoint(uses[0].vertices[k], uses[1].vertices[k]);
            for (size_t k = 0; k < uses[0].fins.size(); ++k) {
                int a = uses[0].fins[k], b = uses[1].fins[k];
                if (a >= 0 && b >= 0) {
                    t_.finMate[a] = b;
                    t_.finMate[b] = a;
                }
            }
        }
        PK_EDGE_t tag = body_.TagOf(originalEdges_(e));
        if (tag == 0)
            return;
        for (const EdgeUse& use : uses)
            for (int fin : use.fins)
                if (fin >= 0) {
                    t_.finEdge.push_back(fin);
                    t_.finEdge.push_back(tag);
                }
    }

    FacetTables& t_;
    const BodyData& body_;
    gp_Trsf placement_;
    TopTools_IndexedMapOfShape originalFaces_, copyFaces_, originalEdges_, copyEdges_;
    std::vector<std::vector<EdgeUse>> uses_;
};

// Gives each set of joined vertices one point, numbered in order of first use, and keeps
// only those points' positions (the body's vertices left theirs after the earlier points).
void NumberPoints(FacetTables& t, int firstVertex, int firstPoint) {
    std::vector<double> positions(t.points.begin() + 3 * firstPoint, t.points.end());
    t.points.resize(3 * firstPoint);
    int next = firstPoint;
    for (int v = firstVertex; v < t.VertexCount(); ++v) {
        int root = t.Root(v);
        if (root == v) {
            t.vertexPoint[v] = next++;
            for (int c = 0; c < 3; ++c)
                t.points.push_back(positions[3 * (v - firstVertex) + c]);
        } else {
            t.vertexPoint[v] = t.vertexPoint[root];
        }
    }
}

// Plane faces are triangulated by Delabella, everything else by the default Watson insertion. A
// plane's mesh holds only the nodes of its boundary, so both give the same nodes; Watson's
// insertion grows slow with the boundary's size (a plate with hundreds of holes takes it most of
// a second), Delabella takes a fraction of that.
class PlaneAwareMeshAlgoFactory : public IMeshTools_MeshAlgoFactory {
public:
    Handle(IMeshTools_MeshAlgo) GetAlgo(const GeomAbs_SurfaceType type,
                                        const IMeshTools_Parameters& parameters) const override {
        return (type == GeomAbs_Plane ? planes_ : others_)->GetAlgo(type, parameters);
    }

private:
    Handle(IMeshTools_MeshAlgoFactory) planes_ = new BRepMesh_DelabellaMeshAlgoFactory;
    Handle(IMeshTools_MeshAlgoFactory) others_ = new BRepMesh_MeshAlgoFactory;
};

bool EveryFaceMeshed(const TopoDS_Shape& shape) {
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh =
            BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        if (mesh.IsNull() || mesh->NbTriangles() == 0)
            return false;
    }
    return true;
}

// A copy of the shape's topology for the mesher: new vertices, edges, wires and faces made from
// each TShape's own empty copy, which shares the geometry and keeps every curve representation
// but the polygons, and vertices with their own copies of their parameters; nothing done to the
// copy reaches the stored shape. A generic modifier works out each vertex's parameters anew, at
// several times the cost.
class TopologyCopy {
public:
    TopoDS_Shape Of(const TopoDS_Shape& shape) {
        TopoDS_Shape* made = copies_.ChangeSeek(shape.TShape());
        if (made == nullptr)
            made = copies_.Bound(shape.TShape(), Fresh(shape));
        return made->Located(shape.Location()).Oriented(shape.Orientation());
    }

private:
    TopoDS_Shape Fresh(const TopoDS_Shape& shape) {
        TopoDS_Shape copy = shape.EmptyCopied();
        copy.Location(TopLoc_Location());
        copy.Orientation(TopAbs_FORWARD);
        BRep_Builder builder;
        for (TopoDS_Iterator child(shape, Standard_False, Standard_False); child.More();
             child.Next())
            builder.Add(copy, Of(child.Value()));
        if (shape.ShapeType() == TopAbs_VERTEX) {
            const auto& from = Handle(BRep_TVertex)::DownCast(shape.TShape());
            BRep_ListOfPointRepresentation& into =
                Handle(BRep_TVertex)::DownCast(copy.TShape())->ChangePoints();
            for (const Handle(BRep_PointRepresentation) & point : from->Points())
                if (Handle(BRep_PointRepresentation) own = CopyOf(point); !own.IsNull())
                    into.Append(own);
        } else if (shape.ShapeType() == TopAbs_FACE) {
            builder.NaturalRestriction(TopoDS::Face(copy),
                                       BRep_Tool::NaturalRestriction(TopoDS::Face(shape)));
        }
        copy.Closed(shape.Closed());
        copy.Orientable(shape.Orientable());
        copy.Infinite(shape.Infinite());
        copy.Convex(shape.Convex());
        return copy;
    }

    // A vertex's parameter on a curve or surface of its own, so that nothing done to the copy
    // reaches the stored vertex.
    static Handle(BRep_PointRepresentation) CopyOf(const Handle(BRep_PointRepresentation) & point) {
        if (point->IsPointOnCurve())
            return new BRep_PointOnCurve(point->Parameter(), point->Curve(), point->Location());
        if (point->IsPointOnCurveOnSurface())
            return new BRep_PointOnCurveOnSurface(point->Parameter(), point->PCurve(),
                                                  point->Surface(), point->Location());
        if (point->IsPointOnSurface())
            return new BRep_PointOnSurface(point->Parameter(), point->Parameter2(),
                                           point->Surface(), point->Location());
        return nullptr;
    }

    NCollection_DataMap<Handle(TopoDS_TShape), TopoDS_Shape> copies_;
};

// A plane face's edges need no parameter curve: OpenCASCADE projects the edge anew at every
// request, and the mesher asks many times per edge (a plate's circles spent a fifth of their
// faceting there). The copy stores each projection once; the curves are the ones asked for.
void StorePlaneCurves(const TopoDS_Shape& copy) {
    for (TopExp_Explorer face(copy, TopAbs_FACE); face.More(); face.Next())
        for (TopExp_Explorer edge(face.Current(), TopAbs_EDGE); edge.More(); edge.Next())
            BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(edge.Current()),
                                               TopoDS::Face(face.Current()));
}

TopoDS_Shape CopyOfTopology(const TopoDS_Shape& shape) {
    TopoDS_Shape copy = TopologyCopy().Of(shape);
    StorePlaneCurves(copy);
    return copy;
}

// A mesh on a topology copy of the shape; a copy the plane-aware mesher leaves a face unmeshed
// on is thrown away and the default mesher meshes a fresh copy.
TopoDS_Shape MeshedCopy(const TopoDS_Shape& shape, const MeshLimits& limits) {
    TopoDS_Shape copy = CopyOfTopology(shape);
    const IMeshTools_Parameters parameters = ParametersFor(limits, copy);
    Handle(IMeshTools_Context) context = new BRepMesh_Context;
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(new PlaneAwareMeshAlgoFactory));
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(copy);
    mesher.ChangeParameters() = parameters;
    mesher.Perform(context);
    if (EveryFaceMeshed(copy))
        return copy;
    copy = CopyOfTopology(shape);
    BRepMesh_IncrementalMesh fallback(copy, parameters);
    return copy;
}

void FacetBody(FacetTables& tables, PK_BODY_t body, const gp_Trsf& placement,
               const MeshLimits& limits) {
    RecordOfClass(body, PK_CLASS_body);
    const BodyData& data = BodyOf(body);
    if (data.faces.empty())
        return;
    // Only the topology is copied, as the mesh lives on the copy's faces and edges; the stored
    // shape itself is only read.
    const TopoDS_Shape copy = MeshedCopy(data.shape, limits);
    const int firstVertex = tables.VertexCount();
    const int firstPoint = static_cast<int>(tables.points.size() / 3);
    BodyFaceter(tables, data, copy, placement).Run();
    NumberPoints(tables, firstVertex, firstPoint);
}

// ---------------------------------------------------------------- the result in kernel memory
void FreeTables(PK_TOPOL_facet_2_r_t& result) {
    for (int i = 0; i < result.number_of_tables && result.tables; ++i) {
        FreeKernel(result.tables[i].indices);
        FreeKernel(result.tables[i].values);
    }
    FreeKernel(result.tables);
    result = PK_TOPOL_facet_2_r_t{};
}

template <class T>
T* KernelArray(const std::vector<T>& values) {
    return KernelCopy(values.data(), values.size());
}

std::vector<int> FacetFinPairs(int facets) {
    std::vector<int> pairs;
    pairs.reserve(6 * size_t(facets));
    for (int f = 0; f < facets; ++f)
        for (int k = 0; k < 3; ++k) {
            pairs.push_back(f);
            pairs.push_back(3 * f + k);
        }
    return pairs;
}

std::vector<int> Identity(int count) {
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

struct TableRequest {
    int token;
    PK_LOGICAL_t wanted;
    int length;
    std::function<int*()> indices;
    std::function<double*()> values;
};

void OutputTables(FacetTables& t, const PK_TOPOL_facet_choice_o_t& c,
                  PK_TOPOL_facet_2_r_t* result) {
    const int facets = t.FacetCount(), fins = 3 * facets, vertices = t.VertexCount();
    const int points = static_cast<int>(t.points.size() / 3);
    auto ints = [](const std::vector<int>& v) {
        return [&v] {
            return KernelArray(v);
        };
    };
    auto doubles = [](const std::vector<double>& v) {
        return [&v] {
            return KernelArray(v);
        };
    };
    std::function<double*()> none = [] {
        return nullptr;
    };
    std::function<int*()> noIndices = [] {
        return nullptr;
    };
    std::vector<int> facetFin = c.facet_fin ? FacetFinPairs(facets) : std::vector<int>{};
    std::vector<int> identity =
        (c.vertex_normal || c.vertex_param) ? Identity(vertices) : std::vector<int>{};
    const TableRequest requests[] = {
        {PK_facet_table_facet_fin_c, c.facet_fin, fins, ints(facetFin), none},
        {PK_facet_table_fin_mate_c, c.fin_mate, fins, ints(t.finMate), none},
        {PK_facet_table_fin_vertex_c, c.fin_vertex, fins, ints(t.finVertex), none},
        {PK_facet_table_vertex_point_c, c.vertex_point, vertices, ints(t.vertexPoint), none},
        {PK_facet_table_vertex_normal_c, c.vertex_normal, vertices, ints(identity), none},
        {PK_facet_table_vertex_param_c, c.vertex_param, vertices, ints(identity), none},
        {PK_facet_table_points_c, c.points, points, noIndices, doubles(t.points)},
        {PK_facet_table_normals_c, c.normals, vertices, noIndices, doubles(t.normals)},
        {PK_facet_table_params_c, c.params_table, vertices, noIndices, doubles(t.params)},
        {PK_facet_table_facet_face_c, c.facet_face, facets, ints(t.facetFace), none},
        {PK_facet_table_fin_edge_c, c.fin_edge, static_cast<int>(t.finEdge.size() / 2),
         ints(t.finEdge), none},
    };
    int wanted = 0;
    for (const TableRequest& r : requests)
        wanted += r.wanted ? 1 : 0;
    PK_TOPOL_facet_2_r_t built;
    built.number_of_facets = facets;
    built.number_of_fins = fins;
    try {
        if (wanted > 0)
            built.tables = static_cast<PK_TOPOL_facet_table_t*>(
                AllocateKernel(sizeof(PK_TOPOL_facet_table_t) * wanted));
        for (const TableRequest& r : requests) {
            if (!r.wanted)
                continue;
            PK_TOPOL_facet_table_t& table = built.tables[built.number_of_tables++];
            table = PK_TOPOL_facet_table_t{r.token, r.length, nullptr, nullptr};
            table.indices = r.indices();
            table.values = r.values();
        }
    } catch (...) {
        FreeTables(built);
        throw;
    }
    *result = built;
}

const PK_TOPOL_facet_2_o_t kDefaultFacet;

}  // namespace

extern "C" {

PK_ERROR_code_t PK_TOPOL_facet_2(int n_bodies, const PK_BODY_t* bodies,
                                 const PK_TRANSF_t* transforms, const PK_TOPOL_facet_2_o_t* options,
                                 PK_TOPOL_facet_2_r_t* result) {
    if (result)
        *result = PK_TOPOL_facet_2_r_t{};
    return Guarded(
        "PK_TOPOL_facet_2",
        [&] {
            RequireArgument(result);
            const PK_TOPOL_facet_2_o_t& o = OptionsOf(options, kDefaultFacet);
            MeshLimits limits = LimitsOf(o.control);
            CheckChoice(o.choice);
            Require(n_bodies > 0, PK_ERROR_bad_value);
            RequireArgument(bodies);
            std::vector<gp_Trsf> placements(n_bodies);
            for (int i = 0; i < n_bodies; ++i) {
                RecordOfClass(bodies[i], PK_CLASS_body);
                if (transforms && transforms[i] != 0) {
                    RecordOfClass(transforms[i], PK_CLASS_transf);
                    placements[i] = TransformOf(transforms[i]);
                }
            }
            FacetTables tables;
            for (int i = 0; i < n_bodies; ++i)
                FacetBody(tables, bodies[i], placements[i], limits);
            OutputTables(tables, o.choice, result);
        },
        n_bodies, bodies, transforms, options);
}

void PK_TOPOL_facet_2_r_f(PK_TOPOL_facet_2_r_t* result) {
    if (!result)
        return;
    std::lock_guard<qzmodel::RecursiveApiLock> lock(ApiLock());
    try {
        FreeTables(*result);
    } catch (...) {
    }
    *result = PK_TOPOL_facet_2_r_t{};
}

}  // extern "C"
