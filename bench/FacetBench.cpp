// Faceting of a 500-face plate through the layer (a copy meshed, every table answered) against
// the same OpenCASCADE work done directly: BRepMesh_IncrementalMesh on the shape and a pass
// over its triangulations reading positions, parameters, normals, triangles and edge polygons.
#include "QzModel/PK.h"

#include <benchmark/benchmark.h>

#include "BenchLayerTiming.h"
#include "BenchMeshDirect.h"
#include "BenchPlates.h"

#include <vector>

namespace {

constexpr int kFaces = 500;

double Chord() {
    return bench::ViewChord(kFaces);
}
double Plane() {
    return bench::ViewPlane(kFaces);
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

void BM_FacetPlateDirect(benchmark::State& state) {
    bench::MeshPlateDirect(state, kFaces);
}
BENCHMARK(BM_FacetPlateDirect)->Unit(benchmark::kMillisecond);

}  // namespace
