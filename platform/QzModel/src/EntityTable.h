// The modelling layer's entity table for the files that implement PK functions: the call
// wrapper, kernel memory, entity records and edits, and the topology of bodies.
#pragma once
/*
  How to write a PK function in this layer (for every family, geometry included)
  -----------------------------------------------------------------------------
  PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval) {
    return qzmodel::Guarded("PK_CURVE_ask_interval", [&] {
      qzmodel::RequireArgument(interval);
      Handle(Geom_Curve) c = qzmodel::CurveOf(curve);   // throws bad_tag / wrong_class
      ...
    }, curve);                                          // main arguments for the journal
  }
  - Guarded() takes the API lock, checks that a session is running, runs the body, and turns a
    PkFailure (Fail(code)), Standard_Failure (modelling_failed), std::bad_alloc (memory_full)
    or any other exception (internal) into a code. On failure it calls the registered error
    handler (which may throw: the exception leaves the PK function), writes the journal line
    and returns the code. Use GuardedNoSession() for the few functions that work without one.
    A query whose whole body is "refuse a null out pointer, then *out = answer" is written
    ValueQuery("PK_X_ask_y", tag, out, [&] { return answer; }).
  - Records are immutable: a change makes a new Record and Put()s it. Nothing becomes visible
    before Edit::Commit(), so a body that throws half-way leaves the partition as it was. Make
    every check and every OpenCASCADE call BEFORE committing.
  - Never modify a Geom_/TopoDS_ object that a record holds (records are shared with marks):
    Copy() a curve or surface before transforming it; build new shapes.
  - Arrays handed to the caller come from AllocateKernel/OutputArray (the registered memory
    callbacks) and are freed by the caller with PK_MEMORY_free.

  Geometry entities:
    PK_CURVE_t tag = CreateCurveEntity(handle);        // current partition, class from the type
    PK_SURF_t  tag = CreateSurfaceEntity(handle);
    PK_POINT_t tag = CreatePointEntity(gp_Pnt);
    PK_TRANSF_t tag = CreateTransformEntity(gp_Trsf);
    CurveOf(tag), SurfaceOf(tag), PointOf(tag), TransformOf(tag), GeometryOf(tag) read them
    (an edge's or face's curve/surface is created on demand by PK_EDGE_ask_curve etc.).
    ClassOfCurve/ClassOfSurface give the class token of a Geom handle.
  Bodies:
    PK_BODY_t body = CreateBodyFromShape(shape);       // binds faces, edges, ... to new tags
    ReplaceBodyShape(edit, body, newShape, history);   // moves tags and attributes through an
                                                       // operation's BRepTools_History
    BodyOf(tag).shape, ShapeOf(topol tag) give the shapes.
*/

#include "EntityRecords.h"
#include "Guarded.h"
#include "KernelMemory.h"
#include "TopologyBinding.h"
