// Part files: bodies and assemblies, with their topology, attributes, geometry and instances,
// written and read through the frustrum file callbacks (looked up at each call). Received
// entities get new tags in their written order. A callback failure or bad data changes nothing.
#include "QzModel/PK_part.h"

#include "EntityTable.h"
#include "RecordCodec.h"
#include "SessionState.h"
#include "ShapeDataScan.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace qzmodel;

namespace {

constexpr const char* kMagic = "VARNHOLT-PART";
// Version 2 checksums the content a word at a time; version 1 (byte-wise FNV-1a) still reads.
constexpr long long kFormatVersion = 2;
// Faces, edges and vertices keep their identifiers through a save; none may exceed this.
constexpr PK_ENTITY_t kLargestIdentifier = 1 << 30;

bool KeepsIdentifier(PK_CLASS_t cls) {
    return cls == PK_CLASS_face || cls == PK_CLASS_edge || cls == PK_CLASS_vertex;
}
constexpr long long kByteChecksumVersion = 1;

// The checksums catch accidental damage only (anyone can compute them), so the shape and
// geometry data are also scanned before OpenCASCADE reads them (ShapeDataScan.h).
constexpr unsigned long long kFnvBasis = 1469598103934665603ull, kFnvPrime = 1099511628211ull;

long long ByteChecksum(std::string_view bytes) {
    unsigned long long hash = kFnvBasis;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= kFnvPrime;
    }
    return static_cast<long long>(hash >> 1);  // kept positive for the text form
}

unsigned long long LittleEndianWord(const unsigned char* at) {
    unsigned long long word = 0;
    for (int i = 0; i < 8; ++i)
        word |= static_cast<unsigned long long>(at[i]) << (8 * i);
    return word;
}

unsigned long long MixWord(unsigned long long lane, unsigned long long word) {
    lane = (lane ^ word) * kFnvPrime;
    return (lane << 31) | (lane >> 33);  // high bits reach the low ones on the next words
}

// Four independent lanes of 8-byte words (about forty times the byte-wise speed), the tail
// byte by byte, the length, and a final mixing of every bit into every other.
long long WordChecksum(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size(), blocks = n / 32;
    unsigned long long lanes[4] = {kFnvBasis, kFnvBasis ^ 1, kFnvBasis ^ 2, kFnvBasis ^ 3};
    for (size_t b = 0; b < blocks; ++b)
        for (int k = 0; k < 4; ++k)
            lanes[k] = MixWord(lanes[k], LittleEndianWord(data + 32 * b + 8 * k));
    unsigned long long hash = n;
    for (size_t i = 32 * blocks; i < n; ++i)
        hash = MixWord(hash, data[i]);
    for (unsigned long long lane : lanes)
        hash = MixWord(hash, lane);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return static_cast<long long>(hash >> 1);  // kept positive for the text form
}

long long Checksum(std::string_view content, long long version) {
    return version == kByteChecksumVersion ? ByteChecksum(content) : WordChecksum(content);
}
constexpr int kChunk = 1 << 15;

int FrustrumFormat(int transmitFormat) {
    if (transmitFormat == PK_transmit_format_text_c)
        return PK_format_text;
    if (transmitFormat == PK_transmit_format_binary_c)
        return PK_format_binary;
    Fail(PK_ERROR_bad_value);
}

// Everything a list of parts needs, in ascending tag order.
std::vector<std::pair<PK_ENTITY_t, const Record*>> Closure(int n_parts, const PK_PART_t* parts) {
    std::vector<std::pair<PK_ENTITY_t, const Record*>> found;
    std::unordered_set<PK_ENTITY_t> seen;
    std::vector<PK_ENTITY_t> pending(parts, parts + n_parts);
    while (!pending.empty()) {
        PK_ENTITY_t tag = pending.back();
        pending.pop_back();
        if (tag == 0 || !seen.insert(tag).second)
            continue;
        const Record& record = RecordOf(tag);
        found.emplace_back(tag, &record);
        pending.insert(pending.end(), record.attribs.begin(), record.attribs.end());
        if (const BodyData* body = record.As<BodyData>()) {
            const std::vector<PK_ENTITY_t> topology = body->AllTopology();
            seen.reserve(seen.size() + 2 * topology.size());
            pending.insert(pending.end(), topology.begin(), topology.end());
        } else if (const TopolData* topol = record.As<TopolData>()) {
            if (topol->geometry && FindRecord(topol->geometry))
                pending.push_back(topol->geometry);
        } else if (const AssemblyData* assembly = record.As<AssemblyData>()) {
            pending.insert(pending.end(), assembly->instances.begin(), assembly->instances.end());
        } else if (const InstanceData* instance = record.As<InstanceData>()) {
            pending.push_back(instance->part);
            if (instance->transf && FindRecord(instance->transf))
                pending.push_back(instance->transf);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Encode(int n_parts, const PK_PART_t* parts, bool text) {
    const std::vector<std::pair<PK_ENTITY_t, const Record*>> records = Closure(n_parts, parts);
    std::set<PK_ATTDEF_t> attdefs;
    for (const auto& [tag, record] : records)
        if (const AttribData* attrib = record->As<AttribData>())
            attdefs.insert(attrib->definition);
    // The binary form is framed as it is written; the text form's count comes first, so its
    // content is framed once complete.
    Encoder out(text);
    // About what a part's records take in binary (its shape data most of it), so that the
    // bytes are seldom copied as they grow.
    out.Reserve(256 * records.size() + 4096);
    size_t content = 0;
    if (!text) {
        out.Bytes(kMagic);
        out.Int(kFormatVersion);
        content = out.BeginCounted();
    }
    out.Int(static_cast<long long>(attdefs.size()));
    for (PK_ATTDEF_t attdef : attdefs) {
        const AttdefData& data = AttdefDataOf(attdef);
        out.Int(attdef);
        out.Bytes(data.name);
        out.Int(data.attribClass);
        out.Int(static_cast<long long>(data.ownerClasses.size()));
        for (PK_CLASS_t cls : data.ownerClasses)
            out.Int(cls);
        out.Int(static_cast<long long>(data.fieldTypes.size()));
        for (int type : data.fieldTypes)
            out.Int(type);
    }
    out.Int(static_cast<long long>(records.size()));
    for (const auto& [tag, record] : records)
        EncodeRecord(out, tag, *record, [&](PK_ENTITY_t t) { return FindRecord(t); });
    out.Int(n_parts);
    for (int i = 0; i < n_parts; ++i)
        out.Int(parts[i]);
    if (text)
        return FramePartFile(out.bytes(), text);
    out.EndCounted(content);
    out.Int(Checksum(std::string_view(out.bytes()).substr(content + 8), kFormatVersion));
    return out.Release();
}

// Without file callbacks (the Corvid configuration) the layer writes the file itself: to a
// temporary beside it, renamed over the target once every byte is written.
void WriteFileDirectly(const std::string& key, int format, const std::string& bytes) {
    zRSafeFiles::AtomicFileWrite file;
    Require(file.Open(key + (format == PK_format_binary ? ".x_b" : ".x_t")), PK_ERROR_file_access);
    std::fwrite(bytes.data(), 1, bytes.size(), file.File());
    Require(file.Commit(), PK_ERROR_file_access);
}

std::string ReadFileDirectly(const std::string& key) {
    std::string bytes;
    Require(zRSafeFiles::ReadRegularFile(key, bytes), PK_ERROR_file_access);
    return bytes;
}

void WriteFile(const std::string& key, int format, const std::string& bytes) {
    const PK_SESSION_frustrum_t& f = CurrentSession().frustrum;
    if (!f.ffopwr && !f.ffwrit && !f.ffclos)
        return WriteFileDirectly(key, format, bytes);
    Require(f.ffopwr && f.ffwrit && f.ffclos, PK_ERROR_file_access);
    int guise = PK_guise_part, length = static_cast<int>(key.size()), stream = 0, ifail = 0,
        noHeader = 0;
    f.ffopwr(&guise, &format, key.c_str(), &length, "", &noHeader, &stream, &ifail);
    Require(ifail == 0, PK_ERROR_file_access);
    for (size_t at = 0; at < bytes.size() && ifail == 0; at += kChunk) {
        int n = static_cast<int>(std::min<size_t>(kChunk, bytes.size() - at));
        CurrentSession().frustrum.ffwrit(&guise, &stream, &n, bytes.data() + at, &ifail);
    }
    int action = ifail == 0 ? PK_close_keep : PK_close_delete;  // a part-written file is removed
    int closeFail = 0;
    CurrentSession().frustrum.ffclos(&guise, &stream, &action, &closeFail);
    Require(ifail == 0 && closeFail == 0, PK_ERROR_file_access);
}

std::string ReadFile(const std::string& key, int format) {
    const PK_SESSION_frustrum_t& f = CurrentSession().frustrum;
    if (!f.ffoprd && !f.ffread && !f.ffclos)
        return ReadFileDirectly(key);
    Require(f.ffoprd && f.ffread && f.ffclos, PK_ERROR_file_access);
    int guise = PK_guise_part, length = static_cast<int>(key.size()), skipHeader = 1, stream = 0,
        ifail = 0;
    f.ffoprd(&guise, &format, key.c_str(), &length, &skipHeader, &stream, &ifail);
    Require(ifail == 0, PK_ERROR_file_access);
    std::string bytes;
    std::vector<char> buffer(kChunk);
    for (;;) {
        int max = kChunk, actual = 0;
        CurrentSession().frustrum.ffread(&guise, &stream, &max, buffer.data(), &actual, &ifail);
        if (ifail != 0)
            break;
        if (actual < 0 || actual > max) {
            ifail = PK_ifail_read;
            break;
        }
        if (bytes.size() + static_cast<size_t>(actual) > zRSafeFiles::kMaxInputFileBytes) {
            ifail = PK_ifail_read;
            break;
        }
        bytes.append(buffer.data(), static_cast<size_t>(actual));
    }
    int action = PK_close_keep, closeFail = 0;
    CurrentSession().frustrum.ffclos(&guise, &stream, &action, &closeFail);
    Require(ifail == PK_ifail_end_of_file, PK_ERROR_file_access);
    return bytes;
}

// Reads the content and enters it into the current partition under new tags.
std::vector<PK_PART_t> Receive(const std::string& bytes, bool text) {
    Decoder file(bytes, text);
    if (file.Bytes() != kMagic)
        Fail(PK_ERROR_corrupt_file);
    const long long version = file.Int();
    if (version != kFormatVersion && version != kByteChecksumVersion)
        Fail(PK_ERROR_corrupt_file);
    std::string_view content = file.BytesView();
    if (file.Int() != Checksum(content, version) || !file.AtEnd())
        Fail(PK_ERROR_corrupt_file);
    Decoder in(content, text, Decoder::kUntrusted);
    std::map<PK_ATTDEF_t, AttdefData> definitions;
    long long n_attdefs = in.Int();
    if (n_attdefs < 0 || n_attdefs > 100000)
        Fail(PK_ERROR_corrupt_file);
    for (long long i = 0; i < n_attdefs; ++i) {
        PK_ATTDEF_t old = in.Int32();
        AttdefData data;
        data.name = in.Bytes();
        data.attribClass = in.Int32();
        long long owners = in.Int();
        if (owners < 0 || owners > 64)
            Fail(PK_ERROR_corrupt_file);
        for (long long k = 0; k < owners; ++k)
            data.ownerClasses.push_back(in.Int32());
        long long fields = in.Int();
        if (fields < 0 || fields > 4096)
            Fail(PK_ERROR_corrupt_file);
        for (long long k = 0; k < fields; ++k)
            data.fieldTypes.push_back(in.Int32());
        if (data.name.empty())
            Fail(PK_ERROR_corrupt_file);
        definitions[old] = std::move(data);
    }
    long long n_records = in.Int();
    if (n_records < 0)
        Fail(PK_ERROR_corrupt_file);
    // Reserved up front, since growth would copy every decoded record; bounded by the content
    // (a record takes more than a dozen bytes), so a hostile count allocates no more than that.
    const size_t expected =
        static_cast<size_t>(std::min<long long>(n_records, content.size() / 16));
    std::vector<DecodedRecord> decoded;
    decoded.reserve(expected);
    std::vector<PK_ENTITY_t> oldTags;  // ascending once every record is read
    oldTags.reserve(expected);
    PK_ENTITY_t largestIdentifier = 0;
    for (long long i = 0; i < n_records; ++i) {
        decoded.push_back(DecodeRecord(in));
        DecodedRecord& d = decoded.back();
        if (!d.shape.IsNull())
            CheckReceivedShape(d.shape, text);
        if (d.tag <= 0)
            Fail(PK_ERROR_corrupt_file);
        oldTags.push_back(d.tag);
        if (KeepsIdentifier(d.record.cls)) {
            // An entity written without an identifier of its own was known by its tag.
            if (d.identifier == 0)
                d.identifier = d.tag;
            // Identifiers past the bound would use up the tags a session may draw.
            if (d.identifier > kLargestIdentifier)
                Fail(PK_ERROR_corrupt_file);
            largestIdentifier = std::max(largestIdentifier, d.identifier);
        } else if (d.identifier != 0) {
            Fail(PK_ERROR_corrupt_file);
        }
    }
    std::sort(oldTags.begin(), oldTags.end());
    if (std::adjacent_find(oldTags.begin(), oldTags.end()) != oldTags.end())
        Fail(PK_ERROR_corrupt_file);
    // A file's tags are mostly dense (one session's): then a table beside their range answers
    // each reference at once; sparse ones are searched.
    std::vector<int> indexInRange;
    if (!oldTags.empty() &&
        static_cast<size_t>(oldTags.back() - oldTags.front()) < 4 * oldTags.size() + 1024) {
        indexInRange.assign(static_cast<size_t>(oldTags.back() - oldTags.front()) + 1, -1);
        for (size_t i = 0; i < oldTags.size(); ++i)
            indexInRange[static_cast<size_t>(oldTags[i] - oldTags.front())] = static_cast<int>(i);
    }
    auto indexOf = [&](PK_ENTITY_t old) {
        if (!indexInRange.empty()) {
            const long long at = static_cast<long long>(old) - oldTags.front();
            if (at < 0 || at >= static_cast<long long>(indexInRange.size()) ||
                indexInRange[static_cast<size_t>(at)] < 0)
                Fail(PK_ERROR_corrupt_file);
            return static_cast<size_t>(indexInRange[static_cast<size_t>(at)]);
        }
        auto found = std::lower_bound(oldTags.begin(), oldTags.end(), old);
        if (found == oldTags.end() || *found != old)
            Fail(PK_ERROR_corrupt_file);
        return static_cast<size_t>(found - oldTags.begin());
    };
    long long n_parts = in.Int();
    if (n_parts < 0 || n_parts > n_records)
        Fail(PK_ERROR_corrupt_file);
    // Parts are bodies and assemblies only: anything else could not be transmitted again.
    std::set<PK_ENTITY_t> partTags;
    for (const DecodedRecord& d : decoded)
        if (d.record.cls == PK_CLASS_body || d.record.cls == PK_CLASS_assembly)
            partTags.insert(d.tag);
    std::vector<PK_ENTITY_t> oldParts;
    for (long long i = 0; i < n_parts; ++i) {
        oldParts.push_back(in.Int32());
        if (!partTags.count(oldParts.back()))
            Fail(PK_ERROR_corrupt_file);
    }
    if (!in.AtEnd())
        Fail(PK_ERROR_corrupt_file);

    // Records are resolved once, under their new tags: a reference to no record of the file
    // fails the resolution before anything is entered (a tag drawn and unused is never reused,
    // so the failed receive changes nothing). Definitions are entered only after it.
    ReserveTagsThrough(largestIdentifier);
    std::vector<PK_ENTITY_t> renumbered;  // beside oldTags
    renumbered.reserve(oldTags.size());
    for (size_t i = 0; i < oldTags.size(); ++i)
        renumbered.push_back(NewTag());  // ascending old order: order survives
    auto renumber = [&](PK_ENTITY_t old) {
        return renumbered[indexOf(old)];
    };
    for (const DecodedRecord& d : decoded)
        if (const AttribData* a = d.record.As<AttribData>())
            if (!definitions.count(a->definition))
                Fail(PK_ERROR_corrupt_file);
    std::vector<std::pair<PK_ENTITY_t, Record>> resolved =
        ResolveRecords(std::move(decoded), renumber, nullptr);
    std::map<PK_ATTDEF_t, PK_ATTDEF_t> attdefs;
    for (const auto& [old, data] : definitions)
        attdefs[old] = FindOrDefineAttdef(data);
    Edit edit;
    edit.Reserve(resolved.size());
    for (auto& [tag, record] : resolved) {
        // ResolveRecords made each attribute's data anew: it is this record's own.
        if (auto* held = std::get_if<std::shared_ptr<const AttribData>>(&record.payload))
            std::const_pointer_cast<AttribData>(*held)->definition =
                attdefs.at((*held)->definition);
        edit.Put(tag, std::move(record));
    }
    edit.Commit();
    std::vector<PK_PART_t> parts;
    for (PK_ENTITY_t old : oldParts)
        parts.push_back(renumber(old));
    return parts;
}

}  // namespace

std::string qzmodel::FramePartFile(const std::string& content, bool text) {
    Encoder file(text);
    file.Bytes(kMagic);
    file.Int(kFormatVersion);
    file.Bytes(content);
    file.Int(Checksum(content, kFormatVersion));
    return file.bytes();
}

extern "C" {

PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                 const PK_PART_transmit_o_t* options) {
    return Guarded(
        "PK_PART_transmit",
        [&] {
            RequireArgument(key);
            Require(n_parts > 0, PK_ERROR_bad_value);
            RequireArgument(parts);
            PK_PART_transmit_o_t defaults;
            const PK_PART_transmit_o_t& o = options ? *options : defaults;
            Require(o.o_t_version == 4, PK_ERROR_bad_option_version);
            int format = FrustrumFormat(o.transmit_format);
            for (int i = 0; i < n_parts; ++i) {
                PK_CLASS_t cls = RecordOf(parts[i]).cls;
                Require(cls == PK_CLASS_body || cls == PK_CLASS_assembly, PK_ERROR_wrong_class,
                        parts[i]);
            }
            WriteFile(key, format, Encode(n_parts, parts, format == PK_format_text));
        },
        n_parts, n_parts > 0 && parts ? parts[0] : 0, key);
}

PK_ERROR_code_t PK_PART_receive(const char* key, const PK_PART_receive_o_t* options, int* n_parts,
                                PK_PART_t** parts) {
    return Guarded(
        "PK_PART_receive",
        [&] {
            RequireArgument(key);
            PK_PART_receive_o_t defaults;
            const PK_PART_receive_o_t& o = options ? *options : defaults;
            Require(o.o_t_version == 8, PK_ERROR_bad_option_version);
            int format = FrustrumFormat(o.transmit_format);
            std::string bytes = ReadFile(key, format);
            QuietReceive quiet;
            std::vector<PK_PART_t> received = Receive(bytes, format == PK_format_text);
            OutputArray(received, n_parts, parts);
        },
        key);
}

}  // extern "C"
