// The validating scan of shape and geometry data from outside, run before any OpenCASCADE reader
// sees the bytes. A refusal throws PkFailure(corrupt_file); an accepted text is one the readers
// read without crashing, stalling or allocating beyond what the bytes hold.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class TopoDS_Shape;

namespace qzmodel {

enum class GeometryKind {
    kCurve,
    kSurface,
    kCurve2d
};

// Shape data as BRepTools (text, format V3) or BinTools (binary, format V4) write it without
// triangles: every section, type code, count, index, orientation and number checked.
void ScanShapeData(std::string_view bytes, bool text);

// One curve, surface or 2D curve as GeomTools (text) or the BinTools sets (binary) write it.
void ScanGeometryData(const std::string& bytes, bool text, GeometryKind kind);

// A received shape is accepted only when IsValidShape (the analyzer's verdict) finds it valid and
// it transmits and receives again in the same form, so that a document made from it can always be
// saved.
void CheckReceivedShape(const TopoDS_Shape& shape, bool text);

// Keeps OpenCASCADE's messages (the default messenger and std::cout) out of the host's standard
// output for the scope of a receive.
class QuietReceive {
public:
    QuietReceive();
    ~QuietReceive();
    QuietReceive(const QuietReceive&) = delete;
    QuietReceive& operator=(const QuietReceive&) = delete;

private:
    std::streambuf* savedOut_;
};

}  // namespace qzmodel
