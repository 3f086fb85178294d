// The points of a document's bodies that a 3D sketch snaps to, and the bounded writer through
// which the sketch requests hand key points to a client. Kernel refusals leave a point out;
// nothing throws but a lack of memory.
#pragma once

#include "zRCommonBase/zRPoint.h"

#include <vector>

class QzModelDoc;
class QzSketchLengths;

// For every alive body in document order: the point of each vertex that has one, then per edge
// in the kernel's order the middle of an open edge (one whose ends differ by 1e-7 or more in a
// coordinate) and the centre of a circular or elliptic edge. In metres.
std::vector<zRPoint3<double>> CollectBodyKeyPoints(const QzModelDoc& document);

// Writes points as x, y, z in the document's unit into a client's array of `capacity` doubles,
// never past its end: a short array receives the list cut off.
class QzKeyPointWriter {
public:
    QzKeyPointWriter(double* out, int capacity, const QzSketchLengths& lengths);
    void Add(const zRPoint3<double>& metres);
    int Written() const { return written_; }

private:
    double* out_;
    int capacity_;
    int written_ = 0;
    const QzSketchLengths& lengths_;
};
