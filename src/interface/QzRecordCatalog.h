// The catalog of every request record type: its name, operation, fixed size and the checks that
// the tests and the fuzz target run over it. Nothing here fails; the checks report.
#pragma once

#include "interface/QzData.h"
#include "interface/QzWebAPI.h"

#include <cstdint>
#include <vector>

struct QzRecordCodecEntry {
    const char* name;
    QzWebAPI_ID operation;
    bool isParams;
    // 0 for a variable record.
    std::uint32_t fixedSize;
    // The record filled with fixed sample values and packed; the caller owns the result.
    QzData* (*packSample)();
    // Whether the sample, packed and parsed, gives every field back.
    bool (*sampleRoundTrips)();
    // Whether the data parses as this record.
    bool (*parses)(const QzData& data);
    // Parses the data as this record: 0 when refused, 1 when it parses and, packed and parsed
    // again, gives the same fields and then the same bytes, -1 when it does not.
    int (*checkRoundTrip)(const QzData& data);
};

// Every record type in operation order, _params before _results.
const std::vector<QzRecordCodecEntry>& QzRecordCodecs();
// The _params record of an operation; null for an id without one.
const QzRecordCodecEntry* FindParamsCodec(QzWebAPI_ID operation);
