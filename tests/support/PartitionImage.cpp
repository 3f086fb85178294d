// The canonical image of a partition, read from the modelling layer's own tables under its lock
// (no PK call, so the image leaves no trace). A partition that is not alive images as one entry
// saying so; an image is never a failure in itself.
#include "support/NothingChanged.h"

#include "EntityTable.h"
#include "RecordCodec.h"
#include "SessionState.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace vt {

namespace {

// Turns live session records into named text entries that can be compared as plain strings. Both
// takers hold the API lock for the whole walk because they read the session's tables directly, and
// both pass each record to EntityEntry, which joins a readable Summary line to the encoded record
// with its volatile flags masked. The partition taker visits the partition's whole table, while
// the body taker gathers tags from one body and sorts them. Entry names are also data: LiveTags
// reads the tags back out of them, so the writer and the reader must agree on the "tag " prefix.
const char* ClassName(PK_CLASS_t cls) {
    static const std::map<PK_CLASS_t, const char*> names = {
        {PK_CLASS_point, "point"},       {PK_CLASS_transf, "transform"},
        {PK_CLASS_line, "line"},         {PK_CLASS_circle, "circle"},
        {PK_CLASS_ellipse, "ellipse"},   {PK_CLASS_bcurve, "bcurve"},
        {PK_CLASS_spcurve, "spcurve"},   {PK_CLASS_trcurve, "trcurve"},
        {PK_CLASS_plane, "plane"},       {PK_CLASS_cyl, "cylinder"},
        {PK_CLASS_cone, "cone"},         {PK_CLASS_sphere, "sphere"},
        {PK_CLASS_torus, "torus"},       {PK_CLASS_bsurf, "bsurf"},
        {PK_CLASS_offset, "offset"},     {PK_CLASS_swept, "swept"},
        {PK_CLASS_spun, "spun"},         {PK_CLASS_vertex, "vertex"},
        {PK_CLASS_edge, "edge"},         {PK_CLASS_loop, "loop"},
        {PK_CLASS_face, "face"},         {PK_CLASS_shell, "shell"},
        {PK_CLASS_body, "body"},         {PK_CLASS_instance, "instance"},
        {PK_CLASS_assembly, "assembly"}, {PK_CLASS_fin, "fin"},
        {PK_CLASS_region, "region"},     {PK_CLASS_attrib, "attribute"}};
    auto found = names.find(cls);
    return found == names.end() ? "entity" : found->second;
}

std::string Tags(const std::vector<PK_ENTITY_t>& tags) {
    std::ostringstream text;
    text << "[";
    for (size_t i = 0; i < tags.size(); ++i)
        text << (i ? " " : "") << tags[i];
    text << "]";
    return text.str();
}

std::string Doubles(const std::vector<double>& values) {
    std::string text = "[";
    // Seventeen significant digits tell any two different doubles apart, so 0.1 prints as
    // 0.10000000000000001. The longest result is a space, a sign, 17 digits, a point and an
    // exponent such as e-308: 25 characters and the terminator, which fits in 32.
    char buffer[32];
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%.17g", i ? " " : "", values[i]);
        text += buffer;
    }
    return text + "]";
}

std::string AttributeSummary(const qzmodel::AttribData& attrib) {
    const auto& definitions = qzmodel::CurrentSession().attdefs;
    // Looked up with find, so a definition missing from the session shows as "?" and the table is
    // not altered by the look.
    auto definition = definitions.find(attrib.definition);
    std::ostringstream out;
    out << "attribute \"" << (definition == definitions.end() ? "?" : definition->second.name)
        << "\" on " << attrib.owner;
    for (size_t i = 0; i < attrib.fields.size(); ++i) {
        const qzmodel::AttribField& field = attrib.fields[i];
        out << "; field " << i << ":";
        // Empty number lists are left out, but the field's index is still printed. Text goes by
        // hasText and not by its length, so a field holding an empty text differs from a field
        // holding none.
        if (!field.ints.empty())
            out << " ints " << Tags(field.ints);
        if (!field.doubles.empty())
            out << " doubles " << Doubles(field.doubles);
        if (field.hasText)
            out << " text \"" << field.text << "\"";
    }
    return out.str();
}

// The first line of an entity's entry: what it is and what it points at, readable.
std::string Summary(const qzmodel::Record& record) {
    std::ostringstream out;
    // An attribute gets its own form and leaves here, so the class name, body and attribute list
    // below are not written for it.
    if (const qzmodel::AttribData* attrib = record.As<qzmodel::AttribData>())
        return AttributeSummary(*attrib);
    out << ClassName(record.cls);
    if (const qzmodel::BodyData* body = record.As<qzmodel::BodyData>())
        out << " type " << body->type << ", faces " << Tags(body->faces) << ", edges "
            << Tags(body->edges) << ", vertices " << Tags(body->vertices);
    if (record.body)
        out << " of body " << record.body;
    if (const qzmodel::TopolData* topol = record.As<qzmodel::TopolData>()) {
        if (topol->geometry)
            out << ", geometry " << topol->geometry;
        if (topol->blend.kind)
            out << ", blend " << topol->blend.kind << " " << topol->blend.r1 << " "
                << topol->blend.r2 << " on " << topol->blend.reference;
    }
    if (const qzmodel::AssemblyData* assembly = record.As<qzmodel::AssemblyData>())
        out << ", instances " << Tags(assembly->instances);
    if (const qzmodel::InstanceData* instance = record.As<qzmodel::InstanceData>())
        out << " of part " << instance->part << " in assembly " << instance->assembly;
    out << ", attributes " << Tags(record.attribs);
    return out.str();
}

// OpenCASCADE's text form ends each shape with its seven flags (free, modified, checked,
// orientable, closed, infinite, convex). Free and checked are bookkeeping: algorithms set them on
// shapes they only read, and shapes read back from mark deltas come without them. They are
// masked so that the image shows what a caller can tell apart.
std::string WithoutBookkeepingFlags(std::string text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; it then ends where the text does.
        if (end == std::string::npos)
            end = text.size();
        // A flag line is exactly seven characters, all 0 or 1, so the first other character lies
        // at or past its end. "1101000" becomes "-1-1000": positions 0 and 2 are masked, and the
        // length stays the same so later offsets hold.
        if (end - start == 7 && text.find_first_not_of("01", start) >= end) {
            text[start] = '-';
            text[start + 2] = '-';
        }
        start = end + 1;
    }
    return text;
}

ImageEntry EntityEntry(PK_ENTITY_t tag, const qzmodel::Record& record,
                       const qzmodel::RecordTable& records) {
    qzmodel::Encoder encoder(true);
    // The encoder resolves other tags through the same table and gets null for a tag that is not
    // in it. The pointers are borrowed from the table, so the lock must outlast the encoding.
    qzmodel::EncodeRecord(encoder, tag, record, [&](PK_ENTITY_t other) {
        const qzmodel::RecordPtr* found = records.Find(other);
        return found ? found->get() : nullptr;
    });
    return {"tag " + std::to_string(tag),
            Summary(record) + "\n" + WithoutBookkeepingFlags(encoder.bytes())};
}

}  // namespace

Image TakeBodyImage(PK_BODY_t body) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    qzmodel::Session& session = qzmodel::CurrentSession();
    // No running session, an unknown tag and a tag of another class all leave data null and end in
    // the same single entry.
    const qzmodel::Record* record = qzmodel::SessionRunning() ? qzmodel::FindRecord(body) : nullptr;
    const qzmodel::BodyData* data = record ? record->As<qzmodel::BodyData>() : nullptr;
    if (!data)
        return {{{"tag " + std::to_string(body), "not an alive body"}}};
    // The table is that of the body's own partition, so the body need not be in the current one.
    const qzmodel::RecordTable& records = session.partitions.at(record->partition).state->records;
    std::vector<PK_ENTITY_t> tags = data->AllTopology();
    tags.push_back(body);
    // The bound n is fixed before attributes are appended: with three topology tags and the body,
    // indices 0 to 3 are scanned and the tags added from index 4 on are not. Indexing is needed
    // because insert may move the vector's storage.
    for (size_t i = 0, n = tags.size(); i < n; ++i)
        if (const qzmodel::RecordPtr* owner = records.Find(tags[i]))
            tags.insert(tags.end(), (*owner)->attribs.begin(), (*owner)->attribs.end());
    std::sort(tags.begin(), tags.end());
    Image image;
    for (PK_ENTITY_t tag : tags)
        if (const qzmodel::RecordPtr* found = records.Find(tag))
            image.entries.push_back(EntityEntry(tag, **found, records));
    return image;
}

std::vector<PK_ENTITY_t> PartitionImage::LiveTags() const {
    std::vector<PK_ENTITY_t> tags;
    // Matching at position 0 skips the "partition" entry, and "tag 17" yields 17 from its fifth
    // character on. The tags come out in entry order.
    for (const ImageEntry& entry : entries)
        if (entry.name.rfind("tag ", 0) == 0)
            tags.push_back(std::stoi(entry.name.substr(4)));
    return tags;
}

PartitionImage TakePartitionImage(PK_PARTITION_t partition) {
    PartitionImage image;
    // Set before the alive check, so the image of a dead partition still tells which one was asked
    // for.
    image.partition = partition;
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    qzmodel::Session& session = qzmodel::CurrentSession();
    auto found = session.partitions.find(partition);
    // A listed partition may have no state; it counts as not alive, and the records below can be
    // reached only past this test.
    if (!qzmodel::SessionRunning() || found == session.partitions.end() || !found->second.state) {
        image.entries.push_back({"partition", "not alive"});
        return image;
    }
    // Being current is part of the image, so a statement that merely switches the current
    // partition counts as a change.
    image.entries.push_back(
        {"partition", "type " + std::to_string(found->second.type) +
                          (session.current == partition ? ", current" : ", not current")});
    const qzmodel::RecordTable& records = found->second.state->records;
    records.ForEach([&](PK_ENTITY_t tag, const qzmodel::RecordPtr& record) {
        image.entries.push_back(EntityEntry(tag, *record, records));
    });
    return image;
}

}  // namespace vt
