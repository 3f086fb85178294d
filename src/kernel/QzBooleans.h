// Booleans and body splitting on kernel bodies: plain unite and subtract, the configurable
// boolean with the program's result checks, its driver of side attempts, splits by closed and
// open tools, sections, the closure test and region merging. Refusals answer false; every
// operation but the plain ones rolls the partition back to its own mark when it fails.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_boolean.h"
#include "QzModel/PK_section.h"

#include <cstdint>
#include <vector>

// Boolean kinds: 0 unites, 1 subtracts, every other value intersects.
enum QzBooleanKind {
    QzBooleanUnite = 0,
    QzBooleanSubtract = 1,
    QzBooleanIntersect = 2
};

// The kernel function token of a kind.
VARNHOLT_API int BooleanFunctionToken(int kind);
// The kernel side token of a side value: 0 none, positive, negative.
VARNHOLT_API int BooleanSideToken(int side);

// The boolean option block of BooleanWithOptions: the kernel's defaults changed only in the
// function, the flags at 32 to 34 and 40, the fuzzy value and, with general topology off, the
// side tokens.
VARNHOLT_API PK_BODY_boolean_o_t MakeBooleanOptions(int kind, bool generalTopology, bool flag40,
                                                    int targetSide, int toolSide, bool flag32,
                                                    bool keepTolerance, bool flag33);
// The section option block of SectionBodyWithSheet.
VARNHOLT_API PK_BODY_section_o_t MakeSectionOptions(bool sectionFlag, bool keepTolerance);

// The ten one-byte flags that steer BooleanBodiesDriver, in the order callers pass them.
struct BooleanDriverOptions {
    bool generalTopology = false;  // general topology for every attempt
    bool uniteFlag40 = false;      // flag40 of the closure-driven attempts of a unite
    bool closureDriven = false;    // closure-driven mode; requireClosed of its attempts and splits
    bool allowRelaxed = false;     // allows the last attempt without sides or closure check
    bool sideZero = false;         // side value 0 (else 1) in the simple and split modes
    bool unused = false;
    bool splitMode = false;       // split the target with the tool instead
    bool singleSubtract = false;  // a subtract runs closure-driven with one attempt
    bool flag32 = false;          // flag32 of every attempt
    bool keepTolerance = false;   // keepTolerance of every attempt
};
static_assert(sizeof(BooleanDriverOptions) == 10, "the driver record is ten one-byte flags");

// The interface's boolean request passes this record: simple mode, side value 1, flag32 and
// keepTolerance set.
VARNHOLT_API BooleanDriverOptions BooleanRequestDriverOptions();

// PK_BODY_unite_bodies / PK_BODY_subtract_bodies of the target with tools[0]; the kernel's result
// bodies go to *bodies (kernel memory the caller frees). No mark: a refused boolean changes
// nothing. A kernel call that throws tidies the session and answers false.
VARNHOLT_API bool UniteBodies(int target, const void* reserved, const int* tools, int* nBodies,
                              int** bodies);
VARNHOLT_API bool SubtractBodies(int target, const void* reserved, const int* tools, int* nBodies,
                                 int** bodies);

// The configurable boolean of the target with tools[0], under its own mark, with the session's
// general-topology setting switched to generalTopology for the call and always put back.
// Succeeds when the kernel reports no error, the result is not the failed code, no faults are
// reported and, with requireClosed, the target is closed afterwards.
VARNHOLT_API bool BooleanWithOptions(int target, const void* reserved, const int* tools, int kind,
                                     bool generalTopology, bool flag40, int targetSide,
                                     int toolSide, bool requireClosed, bool flag32,
                                     bool keepTolerance, bool flag33);

// Whether the body encloses space: under the Corvid cloud modeller whether it is a solid,
// otherwise whether no edge is laminar (a body without edges is closed). No change to the model.
VARNHOLT_API bool IsBodyClosed(int body);

// Tries the boolean of the target with one tool with the side settings the options ask for, in
// the program's fixed order, stopping at the first success; or splits when asked to.
VARNHOLT_API bool BooleanBodiesDriver(int target, int tool, int kind,
                                      const BooleanDriverOptions* options);

// Splits the target with the tool: by SplitBodyWithSolid when the tool is closed, else by
// SplitBodyWithSheet; under its own mark.
VARNHOLT_API bool SplitBodyWithTool(int target, int tool, bool generalTopology,
                                    const void* reserved, int targetSide, int toolSide,
                                    bool requireClosed, bool flag32, bool keepTolerance);
// The target keeps the part inside the closed tool, a new copy of the target the part outside.
VARNHOLT_API bool SplitBodyWithSolid(int target, int tool, bool generalTopology,
                                     const void* reserved, int targetSide, int toolSide,
                                     bool requireClosed, bool flag32, bool keepTolerance);
// Sections the target with the sheet, else subtracts the sheet from it. The pieces a section
// makes stay in the partition as bodies.
VARNHOLT_API bool SplitBodyWithSheet(int target, int sheet, const void* reserved1,
                                     const void* reserved2, bool requireClosed, bool sectionFlag,
                                     bool keepTolerance);
// Cuts the target with the sheet; the new pieces (never the target) are appended to pieces (may
// be null). Success when there are pieces or the target had a single face.
VARNHOLT_API bool SectionBodyWithSheet(int target, int sheet, const void* reserved1,
                                       const void* reserved2, bool sectionFlag, bool keepTolerance,
                                       std::vector<std::int64_t>* pieces);

// Moves each other body into the body's first region, skipping the body itself and entries that
// are no bodies; true also for an empty list. All or nothing.
VARNHOLT_API bool CombineBodyRegions(int body, int count, const int* others);
