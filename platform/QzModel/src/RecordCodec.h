// Records to bytes and back: the part files' content and the marks' deltas. Binary form uses
// BinTools, text form BRepTools and GeomTools. Reading bad data throws PkFailure(corrupt_file).
#pragma once

#include "ShapeDataScan.h"
#include "TopologyBinding.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qzmodel {

class Encoder {
public:
    explicit Encoder(bool text) : text_(text) {}
    void Int(long long value);
    void Double(double value);
    void Bytes(const std::string& bytes);
    void Shape(const TopoDS_Shape& shape);
    void Curve(const Handle(Geom_Curve) & curve);
    void Surface(const Handle(Geom_Surface) & surface);
    void Curve2d(const Handle(Geom2d_Curve) & curve);
    const std::string& bytes() const { return out_; }
    std::string Release() { return std::move(out_); }  // the bytes, leaving the encoder empty
    void Reserve(size_t bytes) { out_.reserve(bytes); }
    // Binary form only: bytes written between the two calls, counted as Bytes() counts them,
    // without being copied.
    size_t BeginCounted();
    void EndCounted(size_t begun);

private:
    bool text_;
    std::string out_;
};

class Decoder {
public:
    // Data from outside (part files) is untrusted: its shape and geometry bytes pass the
    // validating scan (ShapeDataScan.h) before OpenCASCADE reads them.
    enum Trust {
        kTrusted,
        kUntrusted
    };
    // The bytes are not copied: they must outlive the decoder.
    Decoder(std::string_view bytes, bool text, Trust trust = kTrusted)
        : data_(bytes), text_(text), untrusted_(trust == kUntrusted) {}
    long long Int();
    int Int32();
    double Double();
    std::string Bytes();
    std::string_view BytesView();  // the same without a copy, valid while the bytes are
    TopoDS_Shape Shape();
    Handle(Geom_Curve) Curve();
    Handle(Geom_Surface) Surface();
    Handle(Geom2d_Curve) Curve2d();
    bool AtEnd();

private:
    void SkipSpace();
    std::string GeometryBytes(GeometryKind kind);
    std::string_view data_;
    size_t at_ = 0;
    bool text_;
    bool untrusted_;
};

// A record read back, its references not yet resolved: topology gets its shapes from its
// body's bindings, tags may be renumbered and attribute definitions matched by name.
struct DecodedRecord {
    PK_ENTITY_t tag = 0;
    Record record;
    // Bodies: the shape, type and each entity's {tag, class, sub-shape index, orientation, face
    // index, face orientation}; the indices count TopExp::MapShapes of the shape.
    TopoDS_Shape shape;
    PK_BODY_type_t bodyType = 0;
    std::vector<std::array<int, 6>> bindings;
    // Topology: the geometry made for it and an edge's pending blend.
    PK_ENTITY_t geometry = 0;
    PendingBlend blend;
    // Topology: the identifier it carries; 0 when it had none of its own (then its tag).
    PK_ENTITY_t identifier = 0;
};

// Writes one record. bodyOf gives the body data of a tag (for the bindings of a body).
void EncodeRecord(Encoder& out, PK_ENTITY_t tag, const Record& record,
                  const std::function<const Record*(PK_ENTITY_t)>& find);
DecodedRecord DecodeRecord(Decoder& in);

// A shape as BRepTools (text) or BinTools (binary) writes it, without triangles.
std::string ShapeData(const TopoDS_Shape& shape, bool text);

// A part file around its content: the magic word, the format version, the content and its
// checksum (PartFile.cpp).
std::string FramePartFile(const std::string& content, bool text);

// Turns decoded records into records: tags through renumber (identity when null), attribute
// definitions through attdefs, topology bound to the bodies' shapes. A topological record whose
// body is not among the decoded ones is bound through knownBody (its body as already held).
std::vector<std::pair<PK_ENTITY_t, Record>> ResolveRecords(
    std::vector<DecodedRecord> decoded, const std::function<PK_ENTITY_t(PK_ENTITY_t)>& renumber,
    const std::map<PK_ATTDEF_t, PK_ATTDEF_t>* attdefs,
    const std::function<const BodyData*(PK_ENTITY_t)>& knownBody = nullptr);

}  // namespace qzmodel
