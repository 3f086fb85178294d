// Faceting of a 500-face plate through the layer (a copy meshed, every table answered) against
// the same OpenCASCADE work done directly: BRepMesh_IncrementalMesh on the shape and a pass
// over its triangulations reading positions, parameters, normals, triangles and edge polygons.
#include "QzModel/PK.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include "BenchLayerTiming.h"
#include "BenchPlates.h"

#include <vector>

namespace {

constexpr int kFaces = 500;

// The tolerances the view's middle detail level gives a body of this size.
double Chord() {
    double side = bench::PlateSide(kFaces);
    return 0.70710678 * 0.5 * std::sqrt(2 * side * side + 4) / 1000;
}
double Plane() {
    return 4 * Chord();
}

PK_TOPOL_facet_2_o_t ViewOptions() {
    PK_TOPOL_facet_2_o_t options;
    options.control.match = PK_facet_match_geometric_c;
    options.control.is_curve_chord_tol = PK_LOGICAL_true;
    options.control.curve_chord_tol = Chord();
    options.control.is_surface_plane_tol = PK_LOGICAL_true;
    options.control.surface_plane_tol = Plane();
    options.control.max_facet_sides = 3;
    PK_TOPOL_facet_choice_o_t& c = options.choice;
    c.split_strips = PK_facet_split_strips_yes_c;
    c.params = PK_facet_params_per_face_c;
    for (PK_LOGICAL_t* wanted :
         {&c.facet_fin, &c.fin_mate, &c.fin_vertex, &c.vertex_point, &c.vertex_normal,
          &c.vertex_param, &c.points, &c.normals, &c.params_table, &c.facet_face, &c.fin_edge})
        *wanted = PK_LOGICAL_true;
    return options;
}

void BM_FacetPlateThroughLayer(benchmark::State& state) {
    PK_BODY_t plate = 0;
    PK_TOPOL_facet_2_o_t options = ViewOptions();
    bench::ThroughLayer(
        state, [&] { plate = bench::MakePlate(kFaces); },
        [&] {
            PK_TOPOL_facet_2_r_t result;
            bool done =
                PK_TOPOL_facet_2(1, &plate, nullptr, &options, &result) == PK_ERROR_no_errors &&
                result.number_of_facets > 0;
            PK_TOPOL_facet_2_r_f(&result);
            return done;
        });
}
BENCHMARK(BM_FacetPlateThroughLayer)->Unit(benchmark::kMillisecond);

// What a reader of the meshes takes from one face: model positions, parameters, outward
// normals, triangles and the nodes of each edge's polygon.
size_t ReadFace(const TopoDS_Face& face, std::vector<double>& out) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
    if (mesh.IsNull())
        return 0;
    TopLoc_Location surfaceLocation;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, surfaceLocation);
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= mesh->NbNodes(); ++i) {
        gp_Pnt p = mesh->Node(i).Transformed(location.Transformation());
        gp_Pnt2d uv = mesh->UVNode(i);
        gp_Dir normal(0, 0, 1);
        if (!plane.IsNull()) {
            normal = plane->Axis().Direction();
        } else {
            gp_Pnt at;
            gp_Vec du, dv;
            surface->D1(uv.X(), uv.Y(), at, du, dv);
            gp_Vec n = du.Crossed(dv);
            if (n.SquareMagnitude() > 1e-24)
                normal = n;
        }
        normal.Transform(surfaceLocation.Transformation());
        if (reversed)
            normal.Reverse();
        for (double c : {p.X(), p.Y(), p.Z(), uv.X(), uv.Y(), normal.X(), normal.Y(), normal.Z()})
            out.push_back(c);
    }
    size_t read = 0;
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
        int a, b, c;
        mesh->Triangle(i).Get(a, b, c);
        read += a + b + c;
    }
    for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next()) {
        const Handle(Poly_PolygonOnTriangulation)& polygon =
            BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(edge.Current()), mesh, location);
        if (!polygon.IsNull())
            for (int k = 1; k <= polygon->NbNodes(); ++k)
                read += polygon->Node(k);
    }
    return read;
}

void BM_FacetPlateDirect(benchmark::State& state) {
    // A copy of its own, since the meshes stay on the shape meshed.
    TopoDS_Shape plate = BRepBuilderAPI_Copy(bench::PlateShape(kFaces)).Shape();
    IMeshTools_Parameters parameters;
    parameters.Deflection = Chord();
    parameters.DeflectionInterior = Plane();
    parameters.Angle = parameters.AngleInterior = 1.0;
    parameters.Relative = Standard_False;
    parameters.InParallel = Standard_False;
    std::vector<double> out;
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(plate);
        out.clear();
        state.ResumeTiming();
        BRepMesh_IncrementalMesh mesher(plate, parameters);
        size_t read = 0;
        for (TopExp_Explorer face(plate, TopAbs_FACE); face.More(); face.Next())
            read += ReadFace(TopoDS::Face(face.Current()), out);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FacetPlateDirect)->Unit(benchmark::kMillisecond);

}  // namespace
