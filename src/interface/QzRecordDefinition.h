// What a file of record layouts includes: the generic Parse and Package built from a layout,
// and the macros that declare one record's layout and enter it into the catalog.
#pragma once

#include "interface/QzRecordCatalog.h"
#include "interface/QzRecordCodec.h"

#include <algorithm>
#include <memory>
#include <vector>

// The primary template has no definition, so using a record type without a declared layout fails
// to compile.
template <class R>
struct QzRecordLayout;

template <class R>
bool ParseRecord(QzDataReader& reader, R& record) {
    // The layout's type picks the overload: a FixedLayout is read at offsets, a VariableLayout
    // field by field.
    return qzrecord::ParseWith(reader, record, QzRecordLayout<R>::Get());
}

template <class R>
QzData* PackageRecord(QzEndpoint source, const R& record) {
    return qzrecord::PackageWith(source, record, QzRecordLayout<R>::Get());
}

namespace qzrecord {

// The registrars are static objects in several source files, and C++ does not fix the order in
// which those are initialised. The order of insertion therefore carries no meaning.
std::vector<QzRecordCodecEntry>& MutableCatalog();

template <class R>
QzData* PackSample() {
    // The record's pointers lead into the arena, so the arena must live until Package has
    // returned.
    SampleArena arena;
    R record;
    SampleWith(record, arena, QzRecordLayout<R>::Get());
    return R::Package(0, record);
}

template <class R>
bool SampleRoundTrips() {
    SampleArena arena;
    R record;
    SampleWith(record, arena, QzRecordLayout<R>::Get());
    // The flag is true here, where nothing else holds the new buffer, and false in Parses and
    // CheckRoundTrip, where the data has another owner.
    QzDataReader reader(R::Package(0, record), true);
    R parsed;
    return R::Parse(reader, parsed) && EqualWith(record, parsed, QzRecordLayout<R>::Get()) &&
           parsed.operation == R::kOperation;
}

template <class R>
bool Parses(const QzData& data) {
    QzDataReader reader(&data, false);
    R record;
    // The record's pointers are valid no longer than the local reader, so just the verdict leaves
    // the function.
    return R::Parse(reader, record);
}

template <class R>
int CheckRoundTrip(const QzData& data) {
    QzDataReader reader(&data, false);
    R first;
    if (!R::Parse(reader, first)) {
        return 0;
    }
    // The first reader stays in scope to the end, because the texts and lists of the first record
    // point into its data and are compared again below.
    std::unique_ptr<QzData> packed(R::Package(0, first));
    if (packed == nullptr) {
        return -1;
    }
    QzDataReader again(packed.get(), false);
    R second;
    if (!R::Parse(again, second) || !EqualWith(first, second, QzRecordLayout<R>::Get())) {
        return -1;
    }
    // The second packing is compared with the first, not with the input. An accepted input can
    // differ from both, for instance in bytes of a fixed record that no field covers: parsing
    // ignores them and packing writes 0.
    std::unique_ptr<QzData> repacked(R::Package(0, second));
    // The sizes are compared first because std::equal gets no end for the second buffer and would
    // read past a shorter one.
    const bool same = repacked != nullptr && repacked->Size() == packed->Size() &&
                      std::equal(packed->Data(), packed->Data() + packed->Size(), repacked->Data());
    return same ? 1 : -1;
}

template <class R>
struct Registrar {
    explicit Registrar(const char* name) {
        using Layout = decltype(QzRecordLayout<R>::Get());
        // The entry keeps the name pointer, which suits the string literal that the macro passes.
        // Taking the addresses also instantiates the four functions for R.
        MutableCatalog().push_back({name, R::kOperation, std::is_base_of_v<QzParamsHead, R>,
                                    Layout::kSize, &PackSample<R>, &SampleRoundTrips<R>, &Parses<R>,
                                    &CheckRoundTrip<R>});
    }
};

}  // namespace qzrecord

// Instantiates Parse and Package of QzDataProcessor::R and enters it into the catalog.
#define QZ_RECORD_CODEC(R)                                                                     \
    template bool ParseRecord<QzDataProcessor::R>(QzDataReader&, QzDataProcessor::R&);         \
    template QzData* PackageRecord<QzDataProcessor::R>(QzEndpoint, const QzDataProcessor::R&); \
    static const qzrecord::Registrar<QzDataProcessor::R> kRegistered_##R {                     \
#R                                                                                     \
    }

// Declares the layout of QzDataProcessor::R (the fields after the head; Rec names the record).
#define QZ_RECORD(R, ...)                       \
    template <>                                 \
    struct QzRecordLayout<QzDataProcessor::R> { \
        using Rec = QzDataProcessor::R;         \
        static auto Get() {                     \
            using namespace qzrecord;           \
            return __VA_ARGS__;                 \
        }                                       \
    };                                          \
    QZ_RECORD_CODEC(R)

// Declares the layout shared by every record of the template QzDataProcessor::T.
#define QZ_SHARED_LAYOUT(T, ...)                    \
    template <QzWebAPI_ID Id>                       \
    struct QzRecordLayout<QzDataProcessor::T<Id>> { \
        using Rec = QzDataProcessor::T<Id>;         \
        static auto Get() {                         \
            using namespace qzrecord;               \
            return __VA_ARGS__;                     \
        }                                           \
    }
