// The exported flat interface of libVarnholt: one QzWeb_ function per client operation.
// Every function answers its result (true/false, an id, a count); none throws into the host.
#pragma once

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#include <uchar.h>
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

// ---- Documents ----
// File names and identifiers are UTF-8 and used as given: never lower-cased, a relative path
// taken from the host's current directory. A null name, or one that is not valid UTF-8, fails
// as the request's failure does. Parts are read and written as ".qzdoc" (and STEP under the
// Corvid modellers); kernel part files and assemblies are refused for now.

// Finds the open document whose identifier (else, with a null or empty identifier, whose file
// name) equals the key ignoring case, or opens the file into a new document with that
// identifier; makes it the user's active document (the cooperating channel's too) and writes
// its view files into the directory (none for a null directory). The document type (1 part,
// 2 assembly), or 0 when the file cannot be opened.
VARNHOLT_API int QzWeb_OpenFile(uint32_t user, void* reserved, const char* fileName,
                                const char* identifier, const char* directory);
// Saves the user's active document into the file, embedding every document it uses (save
// model 2). False without an active document or when the file cannot be written; a file that
// was there is then left as it was.
VARNHOLT_API bool QzWeb_SaveFile(uint32_t user, void* reserved, const char* fileName);
// As QzWeb_SaveFile with the given save model (1 embeds unsaved documents, 2 all, 3 refers
// to them all).
VARNHOLT_API bool QzWeb_SaveFileWithModel(uint32_t user, void* reserved, const char* fileName,
                                          uint32_t saveModel);
// Makes a new part (type 1) with a generated name, makes it the user's active document (the
// cooperating channel's too) and writes its view files into the directory. The name is written
// into `name` (may be null) as UTF-16: char16_t, not wchar_t, which is 4 bytes on Linux. The
// buffer holds 128 code units: at most 127 of the name, then zeros to the end. Answers the
// document's id, or 0 for any other type (assembly documents, type 2, are not available yet),
// the buffer then left untouched.
VARNHOLT_API int64_t QzWeb_MakeNewDocument(uint32_t user, void* reserved, int type, char16_t* name,
                                           const char* directory);
// The unit in which the active document reads the lengths of later requests: "m", "dm", "cm",
// "mm", "km", "In" or "Ft", in any case. Existing geometry is not rescaled and nothing is
// added to the undo list. False for another name or without an active document.
VARNHOLT_API bool QzWeb_SetDocumentLengthUnit(uint32_t user, void* reserved, const char* unit);

// ---- Tests of the binding ----
// Writes 1, 2, ..., count into values; nothing for a count below 1. True, except for a null
// array with a count above 0. Takes no lock.
VARNHOLT_API bool QzWeb_TestGetDoubleValues(int count, double* values);
// The number 31. Takes no lock.
VARNHOLT_API int QzWeb_TestGetDoubleNumber(void);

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

// Solid primitives, each a new body of the active document recorded as a feature, answering
// the body's id (0 when nothing was made; the document is then as it was). Sizes, radii and
// heights are in the document's length unit and must not be negative; points are passed to the
// kernel as given and directions are made unit vectors.
VARNHOLT_API int64_t QzWeb_CreateSolidSphere(uint32_t user, void* reserved, const double center[3],
                                             double radius);
// A block of the three sizes on the frame of the origin, the axis and the reference direction.
VARNHOLT_API int64_t QzWeb_CreateSolidBox(uint32_t user, void* reserved, const double origin[3],
                                          const double axis[3], const double referenceDirection[3],
                                          const double sizes[3]);
VARNHOLT_API int64_t QzWeb_CreateSolidCylinder(uint32_t user, void* reserved, const double base[3],
                                               const double axis[3], double radius, double height);

// ---- Extrusions ----
// Faces of one body (named by face ids, or all faces of the body id), or the profiles of the
// sketch that bodyOrSketchId names, extruded into a solid and recorded as a feature. Lengths
// are in the document's unit; a zero direction stands for the normal of the first face. A
// non-null directory receives the view files. True only when the extrusion and the view
// refresh both succeeded; a refused extrusion leaves the document as it was, while a failed
// refresh keeps the done, undoable extrusion.

// Along the path vector, by its length.
VARNHOLT_API bool QzWeb_Extrude(uint32_t user, void* reserved, const char* bodyOrSketchId,
                                int count, const char** faceOrProfileIds, const double path[3],
                                const char* viewDataDirectory);
// Along the direction of the axis object by the distance; a zero distance with an edge as axis
// object takes the edge's length (in metres, whatever the unit). An axis object that names
// nothing leaves the face normal.
VARNHOLT_API bool QzWeb_Extrude2(uint32_t user, void* reserved, const char* bodyOrSketchId,
                                 int count, const char** faceOrProfileIds, const char* axisObjectId,
                                 double distance, const char* viewDataDirectory);
// Between a start and an end bound, each of type 0 (the signed distance along the direction),
// 1 (up to the surface of the bound entity), 2 (up to the face) or 3 (up to the body of the
// bound entity); the nearest flags are handed to the kernel. The profile is replaced by the new
// body: faces that are all of a sheet leave no sheet behind. Every array holds two entries.
VARNHOLT_API bool QzWeb_Extrude3(uint32_t user, void* reserved, const char* bodyOrSketchId,
                                 int count, const char** faceOrProfileIds, const char* axisObjectId,
                                 const int boundTypes[2], const double boundDistances[2],
                                 const bool boundNearests[2], const char** boundEntitiesIds,
                                 const char* viewDataDirectory);

// ---- Feature history ----

// Replays feature number featureIndex (1 for the first) of the active document's history, the
// undone features not counted, as the calling user, and writes the view files into the
// directory once (none for a null directory). count (required) receives the number of
// features; in an assembly, minus that number when the feature is not the last one, whose
// replay then leaves the view alone. Answers 1 when the feature was replayed, -1 for a hidden
// feature (nothing replayed), 0 otherwise: no active document, a null count, an index outside
// 1 to the count (index 0 answers only the count), a replay asked for while one runs, or a
// replayed request that failed, which leaves the document as it was.
VARNHOLT_API int QzWeb_ApplyFeature(uint32_t user, void* reserved, unsigned int featureIndex,
                                    int* count, const char* directory);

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
