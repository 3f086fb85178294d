// The common head of every request record and the base that gives each record its operation id,
// its Parse and its Package. Parse answers false for data that does not hold a whole record;
// Package does not fail on a record whose counts match its lists.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "interface/QzData.h"
#include "interface/QzDataIO.h"
#include "interface/QzWebAPI.h"

#include <cstdint>

struct QzParamsHead {
    QzWebAPI_ID operation = QzWebAPI_Unknown;
    std::uint32_t requestId = 0;
    std::uint32_t userId = 0;
};

struct QzResultsHead {
    QzWebAPI_ID operation = QzWebAPI_Unknown;
    std::uint32_t requestId = 0;
};

// Defined once per record type, from the record's declared list of fields.
template <class R>
VARNHOLT_API bool ParseRecord(QzDataReader& reader, R& record);
template <class R>
VARNHOLT_API QzData* PackageRecord(QzEndpoint source, const R& record);

template <class R, QzWebAPI_ID Id, class Head>
struct QzRecord : Head {
    static constexpr QzWebAPI_ID kOperation = Id;
    QzRecord() { this->operation = Id; }
    // Fills the record from the reader's data; what it points to lives as long as the reader.
    static bool Parse(QzDataReader& reader, R& record) { return ParseRecord(reader, record); }
    // A new record buffer (the caller owns it) with the given source endpoint.
    static QzData* Package(QzEndpoint source, const R& record) {
        return PackageRecord(source, record);
    }
};

template <class R, QzWebAPI_ID Id>
using QzParamsRecord = QzRecord<R, Id, QzParamsHead>;
template <class R, QzWebAPI_ID Id>
using QzResultsRecord = QzRecord<R, Id, QzResultsHead>;
