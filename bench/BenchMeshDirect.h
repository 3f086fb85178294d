// The direct OpenCASCADE work that faceting benchmarks compare with: the view's middle-level
// tolerances for a plate, BRepMesh_IncrementalMesh on a copy, and a pass over its
// triangulations reading positions, parameters, normals, triangles and edge polygons.
#pragma once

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

#include "BenchPlates.h"

#include <cmath>
#include <vector>

namespace bench {

// The tolerances the view's middle detail level gives a plate of this many faces.
inline double ViewChord(int faces) {
    const double side = PlateSide(faces);
    return 0.70710678 * 0.5 * std::sqrt(2 * side * side + 4) / 1000;
}
inline double ViewPlane(int faces) {
    return 4 * ViewChord(faces);
}

// What a reader of the meshes takes from one face: model positions, parameters, outward
// normals, triangles and the nodes of each edge's polygon.
inline size_t ReadFace(const TopoDS_Face& face, std::vector<double>& out) {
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

inline void MeshPlateDirect(benchmark::State& state, int faces) {
    // A copy of its own, since the meshes stay on the shape meshed.
    TopoDS_Shape plate = BRepBuilderAPI_Copy(PlateShape(faces)).Shape();
    IMeshTools_Parameters parameters;
    parameters.Deflection = ViewChord(faces);
    parameters.DeflectionInterior = ViewPlane(faces);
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

}  // namespace bench
