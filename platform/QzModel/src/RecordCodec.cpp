// Encoding of entity records for part files and mark deltas; see RecordCodec.h. Every read is
// bounds-checked: truncated or altered data ends in PkFailure(corrupt_file), never a crash.
#include "RecordCodec.h"

#include "ShapeDataScan.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <BinTools_Curve2dSet.hxx>
#include <BinTools_CurveSet.hxx>
#include <BinTools_OStream.hxx>
#include <BinTools_SurfaceSet.hxx>
#include <GeomTools.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <set>
#include <unordered_map>

namespace qzmodel {

namespace {

// The number is written after a record's attributes and picks the branch in DecodeRecord, so a
// value must keep its meaning for as long as data holding it is to be read. Kinds 7 to 9 carry
// extra fields for the records that have them; records without them keep the shorter layouts of 1
// and 3.
enum PayloadKind {
    kNone = 0,
    kGeometry = 1,
    kBody = 2,
    kTopol = 3,
    kAttrib = 4,
    kAssembly = 5,
    kInstance = 6,
    kShiftedGeometry = 7,  // geometry followed by its curve's parameter shift
    kBlendedTopol = 8,     // topology followed by its edge's pending blend
    kIdentifiedTopol = 9   // topology, its pending blend when it has one, and its identifier
};

[[noreturn]] void Corrupt() {
    Fail(PK_ERROR_corrupt_file);
}

// Reading from bytes held elsewhere, without the copy an istringstream makes.
class ViewBuffer : public std::streambuf {
public:
    // The buffer keeps pointers into the caller's bytes, so these must outlive it and any stream
    // built on it.
    explicit ViewBuffer(std::string_view bytes) {
        char* begin = const_cast<char*>(bytes.data());  // the get area is only read
        setg(begin, begin, begin + bytes.size());
    }

protected:
    // The base class answers -1 to every seek, which would make tellg and seekg fail for a reader
    // that uses them.
    pos_type seekoff(off_type offset, std::ios_base::seekdir from,
                     std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type base = from == std::ios_base::beg   ? 0
                              : from == std::ios_base::cur ? gptr() - eback()
                                                           : egptr() - eback();
        const off_type target = base + offset;
        // The position just behind the last byte is allowed. In a view of 100 bytes with 40 read,
        // +10 from the current position gives 50, while +1 from the end gives 101 and fails
        // without moving the read position.
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

// Writing straight onto the end of a string, without the copy an ostringstream's str() makes.
class AppendBuffer : public std::streambuf {
public:
    explicit AppendBuffer(std::string& out) : out_(out) {}

protected:
    // No put area is ever set, so each single character arrives here and is appended at once;
    // nothing is left to flush. not_eof makes the result count as success even when the argument
    // is eof.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            out_ += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* bytes, std::streamsize n) override {
        out_.append(bytes, static_cast<size_t>(n));
        return n;
    }

private:
    std::string& out_;
};

// A PkFailure keeps its own error code on the way out; any other exception, whatever its type,
// becomes corrupt_file. Callers therefore see one kind of exception from the OpenCASCADE calls
// wrapped in it.
template <class Read>
auto Guard(Read read) {
    try {
        return read();
    } catch (const PkFailure&) {
        throw;
    } catch (...) {
        Corrupt();  // OpenCASCADE's readers throw on malformed data
    }
}

// Curves, surfaces and 2D curves: GeomTools in text form, the BinTools set's own routine in binary.
template <class Geometry>
std::string GeometryBytes(const Handle(Geometry) & geometry, bool text,
                          void (*writeBinary)(const Handle(Geometry) &, BinTools_OStream&)) {
    std::ostringstream stream;
    if (text) {
        GeomTools::Write(geometry, stream);
    } else {
        BinTools_OStream binary(stream);
        writeBinary(geometry, binary);
    }
    return stream.str();
}

template <class Geometry>
Handle(Geometry)
    GeometryOfBytes(const std::string& bytes, bool text,
                    Standard_IStream& (*readBinary)(Standard_IStream&, Handle(Geometry) &)) {
    return Guard([&] {
        std::istringstream stream(bytes);
        Handle(Geometry) geometry;
        if (text)
            GeomTools::Read(geometry, stream);
        else
            readBinary(stream, geometry);
        // A reader may also return without throwing and leave the handle null, so that case is
        // turned into the same failure.
        if (geometry.IsNull())
            Corrupt();
        return geometry;
    });
}

}  // namespace

// ---------------------------------------------------------------- encoder
void Encoder::Int(long long value) {
    // Text form is the decimal number and a space. Binary form is always eight bytes, lowest
    // first, whatever the byte order of the machine: 258 becomes 02 01 and six zero bytes.
    // EndCounted and Decoder::Int depend on that fixed width and order.
    if (text_) {
        out_ += std::to_string(value);
        out_ += ' ';
    } else {
        char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = char((static_cast<unsigned long long>(value) >> (8 * i)) & 0xff);
        out_.append(bytes, sizeof bytes);
    }
}

void Encoder::Double(double value) {
    if (text_) {
        char buffer[40];
        // Seventeen significant digits are enough to read the same finite double back. The longest
        // results, such as -1.7976931348623157e+308 with its space, take about 25 characters and
        // fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%.17g ", value);
        out_ += buffer;
    } else {
        unsigned long long bits;
        // The bit pattern is stored rather than a converted number, so negative zero and NaN come
        // through unchanged as well.
        std::memcpy(&bits, &value, sizeof bits);
        Int(static_cast<long long>(bits));
    }
}

void Encoder::Bytes(const std::string& bytes) {
    // In text form "hello" becomes "5 hello" and a newline. The count, not the newline, marks the
    // end, so the content may itself hold spaces and line breaks; the newline only separates it
    // from the next value.
    Int(static_cast<long long>(bytes.size()));
    out_ += bytes;
    if (text_)
        out_ += '\n';
}

std::string ShapeData(const TopoDS_Shape& shape, bool text) {
    std::ostringstream stream;
    if (text)
        BRepTools::Write(shape, stream, Standard_False, Standard_False,
                         TopTools_FormatVersion_CURRENT);
    else
        BinTools::Write(shape, stream, Standard_False, Standard_False,
                        BinTools_FormatVersion_CURRENT);
    return stream.str();
}

void Encoder::Shape(const TopoDS_Shape& shape) {
    // Both branches give a count followed by the shape's bytes, so Decoder::Shape can read either
    // through BytesView.
    if (text_)
        return Bytes(ShapeData(shape, text_));
    const size_t begun = BeginCounted();  // BinTools writes straight behind the count
    {
        AppendBuffer buffer(out_);
        std::ostream stream(&buffer);
        BinTools::Write(shape, stream, Standard_False, Standard_False,
                        BinTools_FormatVersion_CURRENT);
    }
    EndCounted(begun);
}

size_t Encoder::BeginCounted() {
    // The place is kept as an offset and not as a pointer, because out_ may move to new memory
    // while the content is appended.
    const size_t begun = out_.size();
    Int(0);  // the count, once known
    return begun;
}

void Encoder::EndCounted(size_t begun) {
    // The 8 is the width of the placeholder, which is not part of the count. With begun at 40 and
    // 148 bytes in out_, the count is 100. A decimal count in text form has no fixed width and
    // could not be filled in afterwards this way.
    const unsigned long long size = out_.size() - begun - 8;
    for (int i = 0; i < 8; ++i)
        out_[begun + i] = char((size >> (8 * i)) & 0xff);
}

void Encoder::Curve(const Handle(Geom_Curve) & curve) {
    Bytes(GeometryBytes(curve, text_, BinTools_CurveSet::WriteCurve));
}

void Encoder::Surface(const Handle(Geom_Surface) & surface) {
    Bytes(GeometryBytes(surface, text_, BinTools_SurfaceSet::WriteSurface));
}

void Encoder::Curve2d(const Handle(Geom2d_Curve) & curve) {
    Bytes(GeometryBytes(curve, text_, BinTools_Curve2dSet::WriteCurve2d));
}

// ---------------------------------------------------------------- decoder
void Decoder::SkipSpace() {
    while (at_ < data_.size() && (data_[at_] == ' ' || data_[at_] == '\n' || data_[at_] == '\r'))
        ++at_;
}

bool Decoder::AtEnd() {
    // Trailing blanks and line ends in text form do not count as content, so they are passed
    // first; this is why the call may move the read position.
    if (text_)
        SkipSpace();
    return at_ >= data_.size();
}

long long Decoder::Int() {
    if (text_) {
        SkipSpace();
        size_t start = at_;
        if (at_ < data_.size() && data_[at_] == '-')
            ++at_;
        while (at_ < data_.size() && data_[at_] >= '0' && data_[at_] <= '9')
            ++at_;
        // Rejects a missing number, a lone minus sign and overlong runs. Twenty characters are
        // just enough for the longest 64-bit value, -9223372036854775808.
        if (at_ == start || (at_ == start + 1 && data_[start] == '-') || at_ - start > 20)
            Corrupt();
        long long value = 0;
        if (std::from_chars(data_.data() + start, data_.data() + at_, value).ec != std::errc())
            Corrupt();  // beyond the 64-bit range
        return value;
    }
    // The subtraction is unsigned and would wrap to a huge value if at_ were past the end; the
    // second test covers that case.
    if (data_.size() - at_ < 8 || at_ > data_.size())
        Corrupt();
    unsigned long long value = 0;
    // Each byte goes through unsigned char first. Where char is signed, a byte of 0x80 or more
    // would otherwise be sign-extended and set all the higher bits of the value.
    for (int i = 0; i < 8; ++i)
        value |= static_cast<unsigned long long>(static_cast<unsigned char>(data_[at_ + i]))
                 << (8 * i);
    at_ += 8;
    return static_cast<long long>(value);
}

int Decoder::Int32() {
    long long value = Int();
    // Values outside the range are refused rather than cut down: 4294967297 would otherwise turn
    // into 1 and pass as a plausible tag.
    if (value < INT32_MIN || value > INT32_MAX)
        Corrupt();
    return static_cast<int>(value);
}

double Decoder::Double() {
    if (text_) {
        SkipSpace();
        size_t start = at_;
        while (at_ < data_.size() && data_[at_] != ' ' && data_[at_] != '\n')
            ++at_;
        if (at_ == start || at_ - start > 40)
            Corrupt();
        std::string token(data_.substr(start, at_ - start));  // strtod wants its end
        char* end = nullptr;
        double value = std::strtod(token.c_str(), &end);
        // The whole token must be used, so "1.5x" is refused. strtod also accepts "inf" and "nan",
        // and the binary form can hold them too, so a caller that needs a finite number has to
        // test for it, as DecodeRecord does for shifts and blend radii.
        if (end != token.c_str() + token.size())
            Corrupt();
        return value;
    }
    unsigned long long bits = static_cast<unsigned long long>(Int());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string_view Decoder::BytesView() {
    long long size = Int();
    // Exactly one character is passed, not a run of blanks, because the content itself may begin
    // with a space or newline. For "5 hello" the count ends at offset 1, the content starts at 2,
    // and reading goes on at 7.
    if (text_ && at_ < data_.size())
        ++at_;  // the separator after the count
    // The size is compared with what remains instead of being added to at_, so a huge count cannot
    // overflow the sum. This test also comes before the cast and the substr that rely on it.
    if (size < 0 || static_cast<unsigned long long>(size) > data_.size() - at_)
        Corrupt();
    std::string_view bytes = data_.substr(at_, static_cast<size_t>(size));
    at_ += static_cast<size_t>(size);
    return bytes;
}

std::string Decoder::Bytes() {
    return std::string(BytesView());
}

TopoDS_Shape Decoder::Shape() {
    std::string_view bytes = BytesView();
    // The scan has to come before the reader, which would otherwise work on the unchecked bytes.
    // Data decoded as kTrusted skips this pass.
    if (untrusted_)
        ScanShapeData(bytes, text_);
    return Guard([&] {
        ViewBuffer buffer(bytes);
        std::istream stream(&buffer);
        TopoDS_Shape shape;
        if (text_) {
            BRep_Builder builder;
            BRepTools::Read(shape, stream, builder);
        } else {
            BinTools::Read(shape, stream);
        }
        if (shape.IsNull())
            Corrupt();
        return shape;
    });
}

std::string Decoder::GeometryBytes(GeometryKind kind) {
    std::string bytes = Bytes();
    // Curve, Surface and Curve2d all fetch their bytes here, so untrusted geometry is scanned as
    // the kind the caller expects before GeometryOfBytes parses it.
    if (untrusted_)
        ScanGeometryData(bytes, text_, kind);
    return bytes;
}

Handle(Geom_Curve) Decoder::Curve() {
    return GeometryOfBytes<Geom_Curve>(GeometryBytes(GeometryKind::kCurve), text_,
                                       BinTools_CurveSet::ReadCurve);
}

Handle(Geom_Surface) Decoder::Surface() {
    return GeometryOfBytes<Geom_Surface>(GeometryBytes(GeometryKind::kSurface), text_,
                                         BinTools_SurfaceSet::ReadSurface);
}

Handle(Geom2d_Curve) Decoder::Curve2d() {
    return GeometryOfBytes<Geom2d_Curve>(GeometryBytes(GeometryKind::kCurve2d), text_,
                                         BinTools_Curve2dSet::ReadCurve2d);
}

// ---------------------------------------------------------------- records
namespace {

void EncodeTransform(Encoder& out, const gp_Trsf& trsf) {
    // Twelve numbers, row by row, the fourth column being the translation. DecodeTransform passes
    // them to SetValues in this same order, so the two must change together.
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 4; ++column)
            out.Double(trsf.Value(row, column));
}

gp_Trsf DecodeTransform(Decoder& in) {
    double v[12];
    for (double& value : v)
        value = in.Double();
    return Guard([&] {
        gp_Trsf trsf;
        // SetValues throws when the matrix part is singular; Guard turns that into corrupt_file.
        trsf.SetValues(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
        return trsf;
    });
}

void EncodeTags(Encoder& out, const std::vector<PK_ENTITY_t>& tags) {
    out.Int(static_cast<long long>(tags.size()));
    for (PK_ENTITY_t tag : tags)
        out.Int(tag);
}

std::vector<PK_ENTITY_t> DecodeTags(Decoder& in) {
    long long n = in.Int();
    // The limit is 67,108,864 entries. The vector grows as values are read and is not reserved
    // from the count, so a false count runs into the end of the data before it can claim memory
    // for entries that do not exist.
    if (n < 0 || n > (1 << 26))
        Corrupt();
    std::vector<PK_ENTITY_t> tags;
    for (long long i = 0; i < n; ++i)
        tags.push_back(in.Int32());
    return tags;
}

void EncodeBody(Encoder& out, const BodyData& body) {
    out.Int(body.type);
    out.Shape(body.shape);
    TopTools_IndexedMapOfShape index(static_cast<int>(body.bindings.size()) + 1);
    // Bindings are written as positions in this map. ResolveRecords builds the map again from the
    // shape read back, so both sides must use MapSubShapes and get the sub-shapes in the same
    // order.
    MapSubShapes(body.shape, index);
    out.Int(static_cast<long long>(body.bindings.size()));
    for (const Binding& binding : body.bindings) {
        out.Int(binding.tag);
        out.Int(binding.cls);
        // FindIndex gives 0 for a shape that is not in the map, and ResolveRecords refuses 0 here.
        // The orientation is written beside the index because the map treats shapes differing only
        // in orientation as one.
        out.Int(index.FindIndex(binding.shape));
        out.Int(binding.shape.Orientation());
        // For the face, index 0 is a valid value and means that the binding has none; map indices
        // start at 1.
        out.Int(binding.face.IsNull() ? 0 : index.FindIndex(binding.face));
        out.Int(binding.face.IsNull() ? 0 : binding.face.Orientation());
    }
}

}  // namespace

void EncodeRecord(Encoder& out, PK_ENTITY_t tag, const Record& record,
                  const std::function<const Record*(PK_ENTITY_t)>& find) {
    // The layout is tag, class, body, attributes, payload kind and then the fields of that kind.
    // Nothing in the data names the fields, so DecodeRecord must read them in exactly this order.
    out.Int(tag);
    out.Int(record.cls);
    out.Int(record.body);
    EncodeTags(out, record.attribs);
    if (const GeometryData* g = record.As<GeometryData>()) {
        out.Int(g->parameterShift != 0.0 ? kShiftedGeometry : kGeometry);
        // Each of the three geometries is preceded by a flag, since a record may hold some and not
        // others.
        out.Int(!g->curve.IsNull());
        if (!g->curve.IsNull())
            out.Curve(g->curve);
        out.Int(!g->surface.IsNull());
        if (!g->surface.IsNull())
            out.Surface(g->surface);
        out.Int(!g->curve2d.IsNull());
        if (!g->curve2d.IsNull())
            out.Curve2d(g->curve2d);
        out.Double(g->point.X());
        out.Double(g->point.Y());
        out.Double(g->point.Z());
        EncodeTransform(out, g->transform);
        if (g->parameterShift != 0.0)
            out.Double(g->parameterShift);
    } else if (const BodyData* b = record.As<BodyData>()) {
        out.Int(kBody);
        EncodeBody(out, *b);
    } else if (const TopolData* t = record.As<TopolData>()) {
        const bool blended = t->blend.kind != PendingBlend::none;
        const bool identified = t->identifier != 0;
        // An identifier decides the kind even when there is a blend. With geometry 12 and
        // identifier 7 the numbers are 9, 12, 0, 7; a pending blend turns the 0 into 1 and puts
        // its kind, two radii and reference before the 7. A blend without identifier is written as
        // 8, 12 and the four blend values.
        out.Int(identified ? kIdentifiedTopol : blended ? kBlendedTopol : kTopol);
        out.Int(t->geometry);
        if (identified)
            out.Int(blended);
        if (blended) {
            out.Int(t->blend.kind);
            out.Double(t->blend.r1);
            out.Double(t->blend.r2);
            out.Int(t->blend.reference);
        }
        if (identified)
            out.Int(t->identifier);
    } else if (const AttribData* a = record.As<AttribData>()) {
        out.Int(kAttrib);
        out.Int(a->definition);
        out.Int(a->owner);
        out.Int(static_cast<long long>(a->fields.size()));
        for (const AttribField& field : a->fields) {
            EncodeTags(out, field.ints);
            out.Int(static_cast<long long>(field.doubles.size()));
            for (double d : field.doubles)
                out.Double(d);
            out.Int(field.hasText);
            // The text is written even when hasText is false, so every field has the same layout.
            out.Bytes(field.text);
        }
    } else if (const AssemblyData* assembly = record.As<AssemblyData>()) {
        out.Int(kAssembly);
        EncodeTags(out, assembly->instances);
    } else if (const InstanceData* instance = record.As<InstanceData>()) {
        out.Int(kInstance);
        out.Int(instance->assembly);
        out.Int(instance->part);
        out.Int(instance->transf);
        EncodeTransform(out, instance->transform);
    } else {
        out.Int(kNone);
    }
}

DecodedRecord DecodeRecord(Decoder& in) {
    DecodedRecord d;
    d.tag = in.Int32();
    d.record.cls = in.Int32();
    d.record.body = in.Int32();
    d.record.attribs = DecodeTags(in);
    int kind = in.Int();
    switch (kind) {
        case kNone:
            break;
        case kGeometry:
        case kShiftedGeometry: {
            bool shifted = kind == kShiftedGeometry;
            auto g = std::make_shared<GeometryData>();
            if (in.Int())
                g->curve = in.Curve();
            if (in.Int())
                g->surface = in.Surface();
            if (in.Int())
                g->curve2d = in.Curve2d();
            // Separate initialisers are evaluated from left to right. As arguments of gp_Pnt the
            // three reads could happen in any order and swap the coordinates.
            double x = in.Double(), y = in.Double(), z = in.Double();
            g->point = gp_Pnt(x, y, z);
            g->transform = DecodeTransform(in);
            if (shifted) {
                g->parameterShift = in.Double();
                // The shift belongs to the curve's parameter, so a record with a shift but no
                // curve is corrupt, as is a shift that is infinite or NaN.
                if (!std::isfinite(g->parameterShift) || g->curve.IsNull())
                    Corrupt();
            }
            d.record.payload = std::shared_ptr<const GeometryData>(std::move(g));
            break;
        }
        case kBody: {
            // The payload stays empty for now: a body's bindings need the renumbered tags, which
            // only ResolveRecords has. It also checks the sub-shape indices and orientations,
            // which are taken here as read.
            d.bodyType = in.Int32();
            d.shape = in.Shape();
            long long n = in.Int();
            if (n < 0 || n > (1 << 26))
                Corrupt();
            for (long long i = 0; i < n; ++i) {
                std::array<int, 6> binding;
                for (int& value : binding)
                    value = in.Int32();
                d.bindings.push_back(binding);
            }
            break;
        }
        case kTopol:
        case kBlendedTopol:
        case kIdentifiedTopol: {
            d.geometry = in.Int32();
            // The flag exists only in kind 9. The order of the tests keeps kind 8 from reading
            // one, which would swallow the blend's kind and shift all later fields.
            const bool blended = kind == kBlendedTopol || (kind == kIdentifiedTopol && in.Int());
            if (blended) {
                d.blend.kind = in.Int32();
                d.blend.r1 = in.Double();
                d.blend.r2 = in.Double();
                d.blend.reference = in.Int32();
                if (d.blend.kind < PendingBlend::constant || d.blend.kind > PendingBlend::chamfer ||
                    !std::isfinite(d.blend.r1) || !std::isfinite(d.blend.r2))
                    Corrupt();
            }
            // A record without an identifier of its own is written as kind 3 or 8, so 0 cannot
            // come from the encoder here and is refused together with negative values.
            if (kind == kIdentifiedTopol && (d.identifier = in.Int32()) <= 0)
                Corrupt();
            d.record.payload = PlainTopolData();  // bound to its body's shapes when resolved
            break;
        }
        case kAttrib: {
            auto a = std::make_shared<AttribData>();
            a->definition = in.Int32();
            a->owner = in.Int32();
            long long n = in.Int();
            // This limit is far lower than that of the lists because resize creates all the fields
            // at once, before any of their data has been read.
            if (n < 0 || n > 4096)
                Corrupt();
            a->fields.resize(static_cast<size_t>(n));
            for (AttribField& field : a->fields) {
                field.ints = DecodeTags(in);
                long long doubles = in.Int();
                if (doubles < 0 || doubles > (1 << 26))
                    Corrupt();
                for (long long i = 0; i < doubles; ++i)
                    field.doubles.push_back(in.Double());
                field.hasText = in.Int() != 0;
                field.text = in.Bytes();
            }
            d.record.payload = std::shared_ptr<const AttribData>(std::move(a));
            break;
        }
        case kAssembly: {
            auto assembly = std::make_shared<AssemblyData>();
            assembly->instances = DecodeTags(in);
            d.record.payload = std::shared_ptr<const AssemblyData>(std::move(assembly));
            break;
        }
        case kInstance: {
            auto instance = std::make_shared<InstanceData>();
            instance->assembly = in.Int32();
            instance->part = in.Int32();
            instance->transf = in.Int32();
            instance->transform = DecodeTransform(in);
            d.record.payload = std::shared_ptr<const InstanceData>(std::move(instance));
            break;
        }
        default:
            Corrupt();
    }
    return d;
}

std::vector<std::pair<PK_ENTITY_t, Record>> ResolveRecords(
    std::vector<DecodedRecord> decoded, const std::function<PK_ENTITY_t(PK_ENTITY_t)>& renumber,
    const std::map<PK_ATTDEF_t, PK_ATTDEF_t>* attdefs,
    const std::function<const BodyData*(PK_ENTITY_t)>& knownBody) {
    auto tagOf = [&](PK_ENTITY_t tag) {
        // Tag 0 stands for no entity and stays 0 without a call. Any other tag is passed to
        // renumber once for every place that refers to it, so the function must give the same
        // answer each time.
        return tag == 0 || !renumber ? tag : renumber(tag);
    };
    // Each body's bindings give its topology's shapes; bodies by their tags as decoded.
    std::map<PK_ENTITY_t, const BodyData*> bodyOfTag;
    std::vector<std::pair<PK_ENTITY_t, Record>> records;
    records.reserve(decoded.size());
    // Bodies go first, in a loop of their own, because a topological record may stand before its
    // body in the data and needs the finished bindings.
    for (DecodedRecord& d : decoded) {
        // A record of class body that brought no shape is passed over here and refused in the
        // second loop, where it still has no BodyData.
        if (d.record.cls != PK_CLASS_body || d.shape.IsNull())
            continue;
        // Sized by the bindings read (so by the bytes), about the count of sub-shapes.
        TopTools_IndexedMapOfShape index(static_cast<int>(d.bindings.size()) + 1);
        MapSubShapes(d.shape, index);
        auto subShape = [&](int i, int orientation) {
            // Map indices run from 1 to Extent, and 0 to 3 are the four values of
            // TopAbs_Orientation. Both numbers come straight from the data, so they are tested
            // before the lookup and the cast.
            if (i < 1 || i > index.Extent() || orientation < 0 || orientation > 3)
                Corrupt();
            // The map holds one orientation for each sub-shape, so the one the binding was written
            // with is put back.
            return index(i).Oriented(static_cast<TopAbs_Orientation>(orientation));
        };
        std::vector<Binding> bindings;
        bindings.reserve(d.bindings.size());
        for (const auto& b : d.bindings)
            bindings.push_back({tagOf(b[0]), b[1], subShape(b[2], b[3]),
                                b[4] ? subShape(b[4], b[5]) : TopoDS_Shape()});
        auto body = BodyDataFromBindings(d.shape, d.bodyType, std::move(bindings));
        // The plain pointer stays valid when the body moves into the payload, and again when the
        // record moves into the result, since only ownership passes on. The key is the tag as
        // decoded, because topological records still name their body that way.
        bodyOfTag[d.tag] = body.get();
        d.record.payload = std::shared_ptr<const BodyData>(std::move(body));
    }
    // A topological record finds its binding in its body among the decoded ones, or else in
    // its body as already held.
    auto bindingOf = [&](PK_ENTITY_t tag, PK_ENTITY_t body) -> const Binding* {
        auto decodedBody = bodyOfTag.find(body);
        // Decoded bodies are looked up by the old tag, held ones by the new. If renumber maps 5 to
        // 105, bodyOfTag is asked for 5 and knownBody for 105. The bindings of decoded bodies
        // already carry new tags, hence the renumbered tag in BindingOf.
        const BodyData* data = decodedBody != bodyOfTag.end() ? decodedBody->second
                               : knownBody                    ? knownBody(tagOf(body))
                                                              : nullptr;
        return data ? data->BindingOf(tagOf(tag)) : nullptr;
    };
    for (DecodedRecord& d : decoded) {
        Record record = std::move(d.record);
        // Kept before the next line overwrites it, because bindingOf expects the body's tag as
        // decoded.
        const PK_ENTITY_t decodedBody = record.body;
        record.body = tagOf(record.body);
        for (PK_ATTRIB_t& attrib : record.attribs)
            attrib = tagOf(attrib);
        if (record.As<TopolData>()) {
            const Binding* binding = bindingOf(d.tag, decodedBody);
            // Every topological record needs a binding of its own class, even one whose class
            // holds no shapes and takes nothing from it below.
            if (!binding || binding->cls != record.cls)
                Corrupt();
            TopolData topol;
            if (RecordHoldsShapes(record.cls)) {
                topol.shape = binding->shape;
                topol.face = binding->face;
            }
            topol.geometry = tagOf(d.geometry);
            topol.identifier = d.identifier;
            topol.blend = d.blend;
            if (topol.blend.reference)
                topol.blend.reference = tagOf(topol.blend.reference);
            record.payload = SharedTopolData(std::move(topol));
        } else if (const AttribData* a = record.As<AttribData>()) {
            auto attrib = std::make_shared<AttribData>(*a);
            attrib->owner = tagOf(attrib->owner);
            // Without a map the definitions keep their tags. With one, every definition used must
            // be in it; an unmatched one fails the whole call instead of leaving an attribute with
            // a foreign definition.
            if (attdefs) {
                auto found = attdefs->find(attrib->definition);
                if (found == attdefs->end())
                    Corrupt();
                attrib->definition = found->second;
            }
            record.payload = std::shared_ptr<const AttribData>(std::move(attrib));
        } else if (const AssemblyData* assembly = record.As<AssemblyData>()) {
            // Payloads are shared as const, so the tags are changed in a copy, as for attributes
            // above and instances below.
            auto renumbered = std::make_shared<AssemblyData>(*assembly);
            for (PK_INSTANCE_t& instance : renumbered->instances)
                instance = tagOf(instance);
            record.payload = std::shared_ptr<const AssemblyData>(std::move(renumbered));
        } else if (const InstanceData* instance = record.As<InstanceData>()) {
            auto renumbered = std::make_shared<InstanceData>(*instance);
            renumbered->assembly = tagOf(renumbered->assembly);
            renumbered->part = tagOf(renumbered->part);
            renumbered->transf = tagOf(renumbered->transf);
            record.payload = std::shared_ptr<const InstanceData>(std::move(renumbered));
        } else if (record.cls == PK_CLASS_body && !record.As<BodyData>()) {
            Corrupt();
        }
        // Records keep the order in which they were decoded; only their tags change.
        records.emplace_back(tagOf(d.tag), std::move(record));
    }
    return records;
}

}  // namespace qzmodel
