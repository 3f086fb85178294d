// The layouts that records of several operations share, one type per operation: the files of
// record layouts include them before they enter those records into the catalog. Parse refuses
// damaged data with false.
#pragma once

#include "interface/QzDataProcessor.h"
#include "interface/QzRecordDefinition.h"

// The 12-byte head is followed by the argument at 12, which leaves it four bytes of the 16.
QZ_SHARED_LAYOUT(ArgumentWord_params, Fixed<16, Rec>(Num(&Rec::argument, 12)));
// Variable layouts give no offsets; the order of the fields is their order on the wire, so moving
// one changes the format.
QZ_SHARED_LAYOUT(NumberAndDirectory_params,
                 Variable<Rec>(Num(&Rec::number), Str(&Rec::viewDataDirectory)));
QZ_SHARED_LAYOUT(OneString_params, Variable<Rec>(Str(&Rec::text)));
// List writes the count along with the texts, so idCount gets no field of its own.
QZ_SHARED_LAYOUT(IdsAndDirectory_params,
                 Variable<Rec>(List(&Rec::idCount, &Rec::ids), Str(&Rec::viewDataDirectory)));
QZ_SHARED_LAYOUT(BodyIdsValue_params,
                 Variable<Rec>(Str(&Rec::bodyId), List(&Rec::idCount, &Rec::ids), Num(&Rec::value),
                               Str(&Rec::viewDataDirectory)));
QZ_SHARED_LAYOUT(ProfileAxisValue_params,
                 Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                               Str(&Rec::axisId), Num(&Rec::value), Str(&Rec::viewDataDirectory)));
QZ_SHARED_LAYOUT(ProfileAxisPattern_params,
                 Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                               Str(&Rec::axisId), Num(&Rec::value), Num(&Rec::backwardCount),
                               Num(&Rec::forwardCount), Str(&Rec::viewDataDirectory)));
QZ_SHARED_LAYOUT(Capacity_params, Fixed<16, Rec>(Num(&Rec::capacity, 12)));
// A _results head has no user id and ends at 8, where the result starts.
QZ_SHARED_LAYOUT(Status_results, Fixed<12, Rec>(Num(&Rec::result, 8)));
QZ_SHARED_LAYOUT(NewId_results, Fixed<16, Rec>(Num(&Rec::result, 8)));
// The result has bytes 8 to 11 and the count 12 to 15, so neither may grow wider without moving
// the other.
QZ_SHARED_LAYOUT(Count_results, Fixed<16, Rec>(Num(&Rec::result, 8), Num(&Rec::count, 12)));
// The result follows the block, so its position depends on the number of values. Reading derives
// valueCount from the block's byte length: 16 bytes give 2.
QZ_SHARED_LAYOUT(Values_results,
                 Variable<Rec>(Block(&Rec::valueCount, &Rec::values), Num(&Rec::result)));
