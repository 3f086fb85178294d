// The exported flat interface of libVarnholt: one QzWeb_ function per client operation.
// Every function answers its result (true/false, an id, a count); none throws into the host.
#pragma once

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

#include "Varnholt/VarnholtExport.h"

#ifdef __cplusplus
extern "C" {
#endif

// Requests are declared here as the engine gains them. A request that works for a user takes
// the user id first and a reserved pointer second (pass null).

// Starts the engine when it is stopped (configuration, log, kernel session) and gives the user
// an empty part as its active document when it has none. False when the start failed.
VARNHOLT_API bool QzWeb_StartModeler(uint32_t user, void* reserved);
// Stops the whole engine, whatever the user: every document and user goes. True.
VARNHOLT_API bool QzWeb_StopModeler(uint32_t user, void* reserved);
// The channel number of this process; set it before the first start, which reads the
// channel's configuration lines.
VARNHOLT_API void QzWeb_SetChannelNo(uint32_t channel);
// The channel number last set; 0 when none was.
VARNHOLT_API int QzWeb_GetChannelNo(void);
// Asks for the Corvid modeller whatever the configuration says; read by the first start. True.
VARNHOLT_API bool QzWeb_SetLoadByViZAD(bool flag);

// Writes the view files of the user's active document: "model.js" and "geom.bin" in the
// folder "0" of the directory (UTF-8; a relative one is taken below the folder the engine
// started in; made when missing) and "Configurations.json" in the directory itself. True
// without writing for a null or empty directory; false without an active document or when a
// file cannot be written, the files of an earlier refresh then left whole.
VARNHOLT_API bool QzWeb_Update3DViewData(uint32_t user, void* reserved, const char* directory);

// ---- Sketches: the 2D sketch life cycle and its points, lines and circles ----
// Coordinates and lengths are in the active document's length unit, in and out. A sketch
// request works on the part's active sketch: the sketch id of a curve request is only logged.
// Every begin request sets *sketchId (may be null) to 0 first and to the new sketch's id on
// success; the begun sketch stays open for drawing until it is ended or aborted.

// Begins a 2D sketch on the reference plane that refPlaneId names (an id or a text address).
VARNHOLT_API bool QzWeb_BeginSketch2dOnRefPlane(uint32_t user, void* reserved,
                                                const char* refPlaneId, int64_t* sketchId);
// Begins a 2D sketch on the plane touching the face at the middle of its parameter box, its
// normal the face's outward normal.
VARNHOLT_API bool QzWeb_BeginSketch2dOnPlanarFace(uint32_t user, void* reserved, const char* bodyId,
                                                  const char* faceId, int64_t* sketchId);
// Begins a 2D sketch on the plane of nine numbers: origin, normal, reference X direction. False
// for a zero normal or a reference direction parallel to it. A non-empty name names the sketch.
VARNHOLT_API bool QzWeb_BeginSketch2dOnPlane(uint32_t user, void* reserved,
                                             const double originNormalRefX[9], const char* name,
                                             int64_t* sketchId);
// Re-opens a 2D or 3D sketch for drawing. count (may be null) receives its number of key
// points (a 3D sketch's with those of the part's bodies); a 2D sketch gives its plane's origin
// and unit normal (each may be null).
VARNHOLT_API bool QzWeb_BeginEditSketch(uint32_t user, void* reserved, const char* sketchId,
                                        int* count, double planePoint[3], double planeNormal[3]);
// The sketch's key points as x, y, z, in the order of the edit request's count, written into at
// most `capacity` doubles of points (null: nothing written).
VARNHOLT_API bool QzWeb_GetSketchKeyPoints(uint32_t user, void* reserved, const char* sketchId,
                                           int capacity, double* points);
// Ends the active sketch, keeping it: everything since its begin undoes as one step. Refreshes
// the view files when a directory is given. True also without an active sketch.
VARNHOLT_API bool QzWeb_EndSketch(uint32_t user, void* reserved, int64_t sketchId,
                                  const char* directory);
// Aborts the active sketch: it and everything drawn in it are gone, and redo cannot bring them
// back. True also without an active sketch.
VARNHOLT_API bool QzWeb_AbortSketch(uint32_t user, void* reserved, int64_t sketchId);

// Curves of the active 2D sketch, each answering its id (0 when nothing was made). The plain
// forms take model-space points, projected onto the sketch plane; the _2d forms take the
// sketch plane's (u, v). A circle keeps the size of a negative radius.
VARNHOLT_API int64_t QzWeb_CreatePoint2d(uint32_t user, void* reserved, int64_t sketchId,
                                         const double point[3]);
VARNHOLT_API int64_t QzWeb_CreateLine2d(uint32_t user, void* reserved, int64_t sketchId,
                                        const double start[3], const double end[3]);
VARNHOLT_API int64_t QzWeb_CreateLine2d_2d(uint32_t user, void* reserved, const double start[2],
                                           const double end[2]);
VARNHOLT_API int64_t QzWeb_CreateCircle2dByCenterPoint(uint32_t user, void* reserved,
                                                       int64_t sketchId, const double center[3],
                                                       double radius);
VARNHOLT_API int64_t QzWeb_CreateCircle2d_2d(uint32_t user, void* reserved, const double center[2],
                                             double radius);

// ---- Sketches: 2D constraints, rectangles, undo and redo ----
// Constraints address geometry and constraints by id or text address, solve the sketch at once
// and take their change back when the solve fails; lengths are in the document's unit, angles
// in degrees. A non-empty directory receives the view files after every solve.

// A constraint of the type (1 to 14) on geometry 1 and geometry 2, either may be null or empty;
// the value text is a bare number or a constraint parameter's text. Answers the new constraint's
// id, 0 when nothing was made or the sketch could not be solved with it.
VARNHOLT_API int64_t QzWeb_CreateConstraint2d(uint32_t user, void* reserved, const char* geometry1,
                                              const char* geometry2, int type,
                                              const char* valueText, const char* directory);
// As above on n geometry addresses.
VARNHOLT_API int64_t QzWeb_CreateConstraint2d_2(uint32_t user, void* reserved, int n,
                                                const char** addresses, int type,
                                                const char* valueText, const char* directory);
// A new value of a dimension of the active 2D sketch, solved: 1 (or the view refresh's result
// with a directory) after a changed value and a successful solve; 0 for an unchanged value, a
// constraint without a value and a failed solve (the old value and geometry kept).
VARNHOLT_API int QzWeb_EditConstraint2d(uint32_t user, void* reserved, const char* constraintId,
                                        double value, const char* directory);
// Solves the active 2D sketch again: 1 (or the view refresh's result) on success, else 0.
VARNHOLT_API int QzWeb_ResolveSketchConstraint2ds(uint32_t user, void* reserved,
                                                  const char* directory);

// A rectangle of four lines in the active 2D sketch, its corners joined and its shape and its
// two side lengths held by constraints; model-space points. By two opposite corners with sides
// along the sketch axes, or by three points: one side, then the direction and length of the
// next (the third point moved to make a right angle). False for corners that coincide.
VARNHOLT_API bool QzWeb_CreateRectangle2dBy2Points(uint32_t user, void* reserved, int64_t sketchId,
                                                   const double start[3], const double end[3]);
VARNHOLT_API bool QzWeb_CreateRectangle2dBy3Points(uint32_t user, void* reserved, int64_t sketchId,
                                                   const double point1[3], const double point2[3],
                                                   const double point3[3]);

// Undoes (mode 1) or redoes (mode 2) one step of the active document; while a sketch is open,
// nothing from before its begin can be undone. counts (may be null) receives the numbers of
// undo and redo steps as they were before the step. True when the step was taken and the view
// files written.
VARNHOLT_API bool QzWeb_UndoRedo(uint32_t user, void* reserved, uint32_t mode, int* counts,
                                 const char* directory);

#ifdef __cplusplus
}
#endif
