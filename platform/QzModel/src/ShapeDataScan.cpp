// The scan of outside shape data before OpenCASCADE reads it, and the check of what it received.
// Every refusal is PkFailure(corrupt_file); the scan allocates nothing in proportion to a count.
#include "ShapeDataScan.h"

#include "Guarded.h"
#include "RecordCodec.h"
#include "ShapeValidity.h"

#include <GeomTools_Curve2dSet.hxx>
#include <GeomTools_CurveSet.hxx>
#include <GeomTools_SurfaceSet.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace qzmodel {

namespace {

constexpr std::string_view kTextHeader = "\nCASCADE Topology V3, (c) Open Cascade\n";
constexpr std::string_view kBinaryHeader = "\nOpen CASCADE Topology V4, (c) Open Cascade\n";
// Bezier and B-spline degrees beyond OpenCASCADE's maximum are refused by its constructors.
constexpr int kMaxDegree = 25;
// Trimmed, offset, extruded and revolved geometry nests its basis; the writers nest a few levels.
constexpr int kMaxNesting = 16;
// The readers read words into fixed buffers of 255 characters and lines of 256.
constexpr std::size_t kMaxWord = 200;
constexpr int kMaxLocationPower = 1 << 16;

[[noreturn]] void Corrupt() {
    Fail(PK_ERROR_corrupt_file);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the two forms the way the OpenCASCADE readers do: text as a C++ stream of words and
// numbers, binary as little-endian 4-byte integers, 8-byte reals, bytes and 2-byte characters.
class Cursor {
public:
    Cursor(std::string_view data, bool text) : data_(data), text_(text) {}

    bool Text() const { return text_; }
    std::size_t At() const { return at_; }
    std::size_t Remaining() const { return data_.size() - at_; }
    std::string_view Span(std::size_t from) const { return data_.substr(from, at_ - from); }

    void Literal(std::string_view expected) {
        if (data_.substr(at_, expected.size()) != expected)
            Corrupt();
        at_ += expected.size();
    }

    void SkipSpace() {
        while (at_ < data_.size() && IsSpace(data_[at_]))
            ++at_;
    }

    // A word as `stream >> buffer` reads it.
    std::string_view Word() {
        SkipSpace();
        std::size_t start = at_;
        while (at_ < data_.size() && !IsSpace(data_[at_]))
            ++at_;
        if (at_ == start || at_ - start > kMaxWord)
            Corrupt();
        return data_.substr(start, at_ - start);
    }

    int Int() {
        if (!text_) {
            std::uint32_t value = 0;
            Need(4);
            for (int i = 0; i < 4; ++i)
                value |= std::uint32_t(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
            at_ += 4;
            return static_cast<int>(value);
        }
        return TextInt();
    }

    // As `stream >> int`, which both forms use for their section counts: optional sign and
    // digits, stopping at the first other character.
    int TextInt() {
        SkipSpace();
        std::size_t start = at_;
        if (at_ < data_.size() && (data_[at_] == '+' || data_[at_] == '-'))
            ++at_;
        std::size_t digits = at_;
        while (at_ < data_.size() && data_[at_] >= '0' && data_[at_] <= '9')
            ++at_;
        if (at_ == digits || at_ - start > 12)
            Corrupt();
        long long value = 0;
        const char* first = data_.data() + (data_[start] == '+' ? start + 1 : start);
        auto [end, error] = std::from_chars(first, data_.data() + at_, value);
        if (error != std::errc() || value < INT32_MIN || value > INT32_MAX)
            Corrupt();
        return static_cast<int>(value);
    }

    // Reals must be finite: nothing the writers produce is otherwise.
    double Real() {
        double value = 0;
        if (text_) {
            std::string_view word = Word();
            if (word.size() > 64)
                Corrupt();
            auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
            if (error != std::errc() || end != word.data() + word.size())
                Corrupt();
        } else {
            Need(8);
            std::memcpy(&value, data_.data() + at_, 8);
            at_ += 8;
        }
        if (!std::isfinite(value))
            Corrupt();
        return value;
    }

    void Reals(int n) {
        for (int i = 0; i < n; ++i)
            Real();
    }

    // Text booleans are the numbers 0 and 1; a binary boolean is any byte.
    bool Bool() {
        if (text_) {
            int value = Int();
            if (value != 0 && value != 1)
                Corrupt();
            return value == 1;
        }
        return Byte() != 0;
    }

    unsigned char Byte() {
        Need(1);
        return static_cast<unsigned char>(data_[at_++]);
    }

    unsigned char Peek(std::size_t offset) const {
        return static_cast<unsigned char>(data_[at_ + offset]);
    }

    // Geometry type codes: a number in text, a byte in binary.
    int Code() { return text_ ? Int() : Byte(); }

    // Degrees: a number in text, a 2-byte character in binary.
    int Degree() {
        int degree = 0;
        if (text_) {
            degree = Int();
        } else {
            Need(2);
            degree = Peek(0) | (Peek(1) << 8);
            at_ += 2;
        }
        if (degree < 1 || degree > kMaxDegree)
            Corrupt();
        return degree;
    }

    // A count of items each at least minBytes long: bounded by the bytes that remain.
    long long Count(long long minBytes, bool textNumber = false) {
        int count = textNumber ? TextInt() : Int();
        if (count < 0 || static_cast<unsigned long long>(count) * minBytes > Remaining())
            Corrupt();
        return count;
    }

    // A section header: its name and count, as "Name N\n" in both forms.
    long long Section(std::string_view name, long long minBytes) {
        if (Word() != name)
            Corrupt();
        long long count = Count(minBytes, true);
        if (!text_) {
            if (Byte() != '\n')  // the reader drops the one character after the count
                Corrupt();
        }
        return count;
    }

    bool AtEndAfterSpace() {
        if (text_)
            SkipSpace();
        return at_ == data_.size();
    }

    void Need(std::size_t n) const {
        if (Remaining() < n)
            Corrupt();
    }

    // For the text form's face records, which the reader finishes with two getline calls.
    void BlankRestOfLine() {
        std::size_t start = at_;
        while (at_ < data_.size() && data_[at_] != '\n') {
            if (data_[at_] != ' ' && data_[at_] != '\t' && data_[at_] != '\r')
                Corrupt();
            ++at_;
        }
        if (at_ == data_.size() || at_ - start > kMaxWord)
            Corrupt();
        ++at_;
    }

private:
    std::string_view data_;
    bool text_;
    std::size_t at_ = 0;
};

// The least bytes a real or an integer takes: a digit and a separator in text.
long long RealBytes(const Cursor& in) {
    return in.Text() ? 2 : 8;
}
long long IntBytes(const Cursor& in) {
    return in.Text() ? 2 : 4;
}

// The text readers turn a basis that fails to construct into a null handle and then dereference
// it; a basis is therefore read once here and must give a curve or surface.
void RequireTextBasis(const Cursor& in, std::size_t from, GeometryKind kind) {
    if (!in.Text())
        return;  // the binary readers throw instead
    std::istringstream stream{std::string(in.Span(from))};
    bool made = false;
    try {
        switch (kind) {
            case GeometryKind::kCurve:
                made = !GeomTools_CurveSet::ReadCurve(stream).IsNull();
                break;
            case GeometryKind::kSurface:
                made = !GeomTools_SurfaceSet::ReadSurface(stream).IsNull();
                break;
            case GeometryKind::kCurve2d:
                made = !GeomTools_Curve2dSet::ReadCurve2d(stream).IsNull();
                break;
        }
    } catch (...) {
        made = false;
    }
    if (!made)
        Corrupt();
}

// Poles with their weights, then knots with their multiplicities, of a B-spline.
void BSplineData(Cursor& in, long long poles, int poleReals, long long knots) {
    if (poles < 2 || knots < 2)
        Corrupt();
    for (long long i = 0; i < poles; ++i)
        in.Reals(poleReals);
    for (long long i = 0; i < knots; ++i) {
        in.Real();
        if (in.Int() < 1)
            Corrupt();
    }
}

void ScanGeometry(Cursor& in, GeometryKind kind, int depth);

void NestedBasis(Cursor& in, GeometryKind kind, int depth) {
    std::size_t from = in.At();
    ScanGeometry(in, kind, depth + 1);
    RequireTextBasis(in, from, kind);
}

void ScanCurve(Cursor& in, int depth, bool planar) {
    const int point = planar ? 2 : 3;
    // Conics: a position, then (3D only) the normal, the X and Y directions, then their sizes.
    const int frame = planar ? 6 : 12;
    switch (in.Code()) {
        case 1:  // line: a point and a direction
            in.Reals(2 * point);
            return;
        case 2:  // circle
        case 4:  // parabola
            in.Reals(frame + 1);
            return;
        case 3:  // ellipse
        case 5:  // hyperbola
            in.Reals(frame + 2);
            return;
        case 6: {  // Bezier
            bool rational = in.Bool();
            int degree = in.Degree();
            long long poles = degree + 1;
            if (poles * point * RealBytes(in) > static_cast<long long>(in.Remaining()))
                Corrupt();
            for (long long i = 0; i < poles; ++i)
                in.Reals(point + (rational ? 1 : 0));
            return;
        }
        case 7: {  // B-spline
            bool rational = in.Bool();
            in.Bool();  // periodic
            in.Degree();
            const int poleReals = point + (rational ? 1 : 0);
            long long poles = in.Count(poleReals * RealBytes(in));
            long long knots = in.Count(RealBytes(in) + IntBytes(in));
            BSplineData(in, poles, poleReals, knots);
            return;
        }
        case 8:  // trimmed: two parameters and the basis
            in.Reals(2);
            NestedBasis(in, planar ? GeometryKind::kCurve2d : GeometryKind::kCurve, depth);
            return;
        case 9:  // offset: the distance, (3D only) a direction, and the basis
            in.Reals(planar ? 1 : 4);
            NestedBasis(in, planar ? GeometryKind::kCurve2d : GeometryKind::kCurve, depth);
            return;
        default:
            Corrupt();
    }
}

void ScanSurface(Cursor& in, int depth) {
    constexpr int kFrame = 12;  // position, axis, X and Y directions
    switch (in.Code()) {
        case 1:  // plane
            in.Reals(kFrame);
            return;
        case 2:  // cylinder
        case 4:  // sphere
            in.Reals(kFrame + 1);
            return;
        case 3:  // cone
        case 5:  // torus
            in.Reals(kFrame + 2);
            return;
        case 6:  // linear extrusion: the direction and the basis curve
            in.Reals(3);
            NestedBasis(in, GeometryKind::kCurve, depth);
            return;
        case 7:  // revolution: the axis and the basis curve
            in.Reals(6);
            NestedBasis(in, GeometryKind::kCurve, depth);
            return;
        case 8: {  // Bezier
            bool rational = in.Bool();
            rational = in.Bool() || rational;
            long long uPoles = in.Degree() + 1;
            long long vPoles = in.Degree() + 1;
            const int poleReals = 3 + (rational ? 1 : 0);
            if (uPoles * vPoles * poleReals * RealBytes(in) >
                static_cast<long long>(in.Remaining()))
                Corrupt();
            for (long long i = 0; i < uPoles * vPoles; ++i)
                in.Reals(poleReals);
            return;
        }
        case 9: {  // B-spline
            bool rational = in.Bool();
            rational = in.Bool() || rational;
            in.Bool();  // periodic in u
            in.Bool();  // periodic in v
            in.Degree();
            in.Degree();
            const int poleReals = 3 + (rational ? 1 : 0);
            long long uPoles = in.Count(poleReals * RealBytes(in));
            long long vPoles = in.Count(poleReals * RealBytes(in));
            long long uKnots = in.Count(RealBytes(in) + IntBytes(in));
            long long vKnots = in.Count(RealBytes(in) + IntBytes(in));
            if (uPoles * vPoles * poleReals * RealBytes(in) >
                static_cast<long long>(in.Remaining()))
                Corrupt();
            BSplineData(in, uPoles * vPoles, poleReals, uKnots);
            if (vPoles < 2 || vKnots < 2)
                Corrupt();
            for (long long i = 0; i < vKnots; ++i) {
                in.Real();
                if (in.Int() < 1)
                    Corrupt();
            }
            return;
        }
        case 10:  // rectangular trimmed: four parameters and the basis
            in.Reals(4);
            NestedBasis(in, GeometryKind::kSurface, depth);
            return;
        case 11:  // offset: the distance and the basis
            in.Reals(1);
            NestedBasis(in, GeometryKind::kSurface, depth);
            return;
        default:
            Corrupt();
    }
}

void ScanGeometry(Cursor& in, GeometryKind kind, int depth) {
    if (depth > kMaxNesting)
        Corrupt();
    switch (kind) {
        case GeometryKind::kCurve:
            return ScanCurve(in, depth, false);
        case GeometryKind::kCurve2d:
            return ScanCurve(in, depth, true);
        case GeometryKind::kSurface:
            return ScanSurface(in, depth);
    }
}

// The counts of the shape data's tables, which every later index is checked against.
struct Tables {
    long long locations = 0;
    long long curves2d = 0;
    long long curves = 0;
    long long surfaces = 0;
    long long shapes = 0;
};

void RequireIndex(long long index, long long first, long long last) {
    if (index < first || index > last)
        Corrupt();
}

// Locations: a transformation (12 reals), or a product of earlier transformations with their
// powers ended by 0. Products name only plain transformations, never one twice in a row, so
// that none collapses to the identity (which the reader would not number).
void ScanLocations(Cursor& in, Tables& tables) {
    tables.locations = in.Section("Locations", in.Text() ? 2 : 1);
    std::vector<bool> plain;
    for (long long i = 1; i <= tables.locations; ++i) {
        int type = in.Code();
        plain.push_back(type == 1);
        if (type == 1) {
            in.Reals(12);
            continue;
        }
        if (type != 2)
            Corrupt();
        int previous = 0, items = 0;
        for (int index = in.Int(); index != 0; index = in.Int()) {
            RequireIndex(index, 1, i - 1);
            if (!plain[static_cast<std::size_t>(index - 1)] || index == previous)
                Corrupt();
            int power = in.Int();
            if (power == 0 || power > kMaxLocationPower || power < -kMaxLocationPower)
                Corrupt();
            previous = index;
            ++items;
        }
        if (items == 0)
            Corrupt();
    }
}

void ScanGeometryTable(Cursor& in, std::string_view name, GeometryKind kind, long long& count) {
    count = in.Section(name, in.Text() ? 2 : 1);
    for (long long i = 0; i < count; ++i) {
        std::size_t from = in.At();
        ScanGeometry(in, kind, 0);
        RequireTextBasis(in, from, kind);  // a null entry would shift the reader's numbering
    }
}

// Polygons and triangulations are not written by this layer (shapes go without triangles).
void EmptyTable(Cursor& in, std::string_view name) {
    if (in.Section(name, 1) != 0)
        Corrupt();
}

void Location(Cursor& in, const Tables& tables) {
    RequireIndex(in.Int(), 0, tables.locations);
}

void TextRegularity(Cursor& in) {
    std::string_view word = in.Word();
    static constexpr std::string_view kKnown[] = {"C0", "C1", "C2", "C3", "CN", "G1", "G2"};
    for (std::string_view known : kKnown)
        if (word == known)
            return;
    Corrupt();
}

void Regularity(Cursor& in) {
    if (in.Text())
        return TextRegularity(in);
    if (in.Byte() > 6)  // GeomAbs_C0 .. GeomAbs_CN
        Corrupt();
}

// The representation code of a binary vertex: the reader first tries a real then a code, and
// falls back to the code alone; only the layout the writer makes is accepted.
int BinaryVertexCode(Cursor& in) {
    in.Need(9);
    if (in.Peek(8) >= 1 && in.Peek(8) <= 3)
        Corrupt();
    int code = in.Byte();
    if (code >= 1 && code <= 3)
        in.Real();
    return code;
}

void ScanVertex(Cursor& in, const Tables& tables) {
    in.Reals(4);  // tolerance and point
    for (;;) {
        int code = 0;
        if (in.Text()) {
            in.Real();
            code = in.Int();
        } else {
            code = BinaryVertexCode(in);
        }
        switch (code) {
            case 0:
                return;
            case 1:  // on a curve
                RequireIndex(in.Int(), 1, tables.curves);
                break;
            case 2:  // on a curve on a surface
                RequireIndex(in.Int(), 1, tables.curves2d);
                RequireIndex(in.Int(), 1, tables.surfaces);
                break;
            case 3:  // on a surface
                in.Real();
                RequireIndex(in.Int(), 1, tables.surfaces);
                break;
            default:
                Corrupt();
        }
        Location(in, tables);
    }
}

void ScanEdge(Cursor& in, const Tables& tables) {
    in.Real();                            // tolerance
    for (int flag = 0; flag < 3; ++flag)  // same parameter, same range, degenerated
        in.Text() ? (void)in.Bool() : (void)in.Byte();
    for (;;) {
        int code = in.Code();
        switch (code) {
            case 0:
                return;
            case 1:  // 3D curve, location, range
                RequireIndex(in.Int(), 1, tables.curves);
                Location(in, tables);
                in.Reals(2);
                break;
            case 2:  // curve on a surface
            case 3:  // curve on a closed surface: two curves and their regularity
                RequireIndex(in.Int(), 1, tables.curves2d);
                if (code == 3) {
                    RequireIndex(in.Int(), 1, tables.curves2d);
                    Regularity(in);
                }
                RequireIndex(in.Int(), 1, tables.surfaces);
                Location(in, tables);
                in.Reals(2);
                break;
            case 4:  // regularity between two surfaces
                Regularity(in);
                RequireIndex(in.Int(), 1, tables.surfaces);
                Location(in, tables);
                RequireIndex(in.Int(), 1, tables.surfaces);
                Location(in, tables);
                break;
            default:  // polygons: never written without triangles
                Corrupt();
        }
    }
}

void ScanFace(Cursor& in, const Tables& tables) {
    if (in.Text()) {
        int restriction = in.Int();
        if (restriction != 0 && restriction != 1)
            Corrupt();
        in.Real();
        RequireIndex(in.Int(), 1, tables.surfaces);
        Location(in, tables);
        in.BlankRestOfLine();
        in.BlankRestOfLine();  // the triangulation line, empty without triangles
        return;
    }
    in.Byte();  // natural restriction
    in.Real();
    RequireIndex(in.Int(), 1, tables.surfaces);
    Location(in, tables);
    if (in.Byte() != 0)  // no triangulation
        Corrupt();
}

// The shape types in the readers' numbering (TopAbs_ShapeEnum).
enum ShapeType {
    kCompound = 0,
    kCompSolid,
    kSolid,
    kShell,
    kFace,
    kWire,
    kEdge,
    kVertex
};

int TextShapeType(Cursor& in) {
    static constexpr std::string_view kNames[] = {"Co", "CS", "So", "Sh", "Fa", "Wi", "Ed", "Ve"};
    std::string_view word = in.Word();
    for (int type = kCompound; type <= kVertex; ++type)
        if (word == kNames[type])
            return type;
    Corrupt();
}

// A reference to a shape read before the one at `current`, with its orientation and location;
// false for the end of a list ("*"). The readers count references back from the table's end.
bool ShapeReference(Cursor& in, const Tables& tables, long long current) {
    long long back = 0;
    if (in.Text()) {
        std::string_view word = in.Word();
        if (word == "*")
            return false;
        if (word.size() < 2 || std::string_view("+-ie").find(word[0]) == std::string_view::npos)
            Corrupt();
        for (char c : word.substr(1))
            if (c < '0' || c > '9')
                Corrupt();
        if (word.size() > 11)
            Corrupt();
        back = std::stoll(std::string(word.substr(1)));
    } else {
        in.SkipSpace();  // the reader takes the orientation with `stream >> char`
        unsigned char orientation = in.Byte();
        if (orientation == '*')
            return false;
        if (orientation > 3)  // TopAbs_FORWARD .. TopAbs_EXTERNAL
            Corrupt();
        back = in.Int();
    }
    RequireIndex(tables.shapes - back + 1, 1, current - 1);
    Location(in, tables);
    return true;
}

void ScanShapes(Cursor& in, Tables& tables) {
    tables.shapes = in.Section("TShapes", in.Text() ? 6 : 9);
    for (long long i = 1; i <= tables.shapes; ++i) {
        int type = in.Text() ? TextShapeType(in) : in.Byte();
        if (type == kVertex)
            ScanVertex(in, tables);
        else if (type == kEdge)
            ScanEdge(in, tables);
        else if (type == kFace)
            ScanFace(in, tables);
        else if (type > kVertex)
            Corrupt();
        if (in.Text()) {
            std::string_view flags = in.Word();
            if (flags.size() != 7 || flags.find_first_not_of("01") != std::string_view::npos)
                Corrupt();
        } else {
            in.Need(7);
            for (int flag = 0; flag < 7; ++flag)
                in.Byte();
        }
        while (ShapeReference(in, tables, i)) {
        }
    }
    // The shape itself: a reference to any entry of the table.
    if (!ShapeReference(in, tables, tables.shapes + 1))
        Corrupt();
}

}  // namespace

void ScanShapeData(std::string_view bytes, bool text) {
    Cursor in(bytes, text);
    in.Literal(text ? kTextHeader : kBinaryHeader);
    Tables tables;
    ScanLocations(in, tables);
    ScanGeometryTable(in, "Curve2ds", GeometryKind::kCurve2d, tables.curves2d);
    ScanGeometryTable(in, "Curves", GeometryKind::kCurve, tables.curves);
    EmptyTable(in, "Polygon3D");
    EmptyTable(in, "PolygonOnTriangulations");
    ScanGeometryTable(in, "Surfaces", GeometryKind::kSurface, tables.surfaces);
    EmptyTable(in, "Triangulations");
    ScanShapes(in, tables);
    if (!in.AtEndAfterSpace())
        Corrupt();
}

void ScanGeometryData(const std::string& bytes, bool text, GeometryKind kind) {
    Cursor in(bytes, text);
    ScanGeometry(in, kind, 0);
    RequireTextBasis(in, 0, kind);
    if (!in.AtEndAfterSpace())
        Corrupt();
}

void CheckReceivedShape(const TopoDS_Shape& shape, bool text) {
    try {
        if (shape.IsNull() || !IsValidShape(shape))
            Corrupt();
        // Transmitted and received again as a save and an open would, scan included.
        Encoder out(text);
        out.Shape(shape);
        Decoder in(out.bytes(), text, Decoder::kUntrusted);
        TopoDS_Shape received = in.Shape();
        TopTools_IndexedMapOfShape before, after;
        MapSubShapes(shape, before);
        MapSubShapes(received, after);
        if (before.Extent() != after.Extent())
            Corrupt();
    } catch (const PkFailure&) {
        throw;
    } catch (...) {
        Corrupt();
    }
}

namespace {

// Drops everything written to it.
class DiscardingBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

QuietReceive::QuietReceive() {
    static DiscardingBuffer discard;
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    while (!messenger->Printers().IsEmpty())
        messenger->RemovePrinter(messenger->Printers().First());
    // Some of OpenCASCADE's readers print to std::cout directly. The receive runs under the API
    // lock; the stream's buffer is put back when it ends.
    savedOut_ = std::cout.rdbuf(&discard);
}

QuietReceive::~QuietReceive() {
    std::cout.rdbuf(savedOut_);
}

}  // namespace qzmodel
