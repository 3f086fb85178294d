// The replay dispatcher of recorded requests: it reads a record's operation id, parses the
// record and calls the operation again through the entry its request registered. Records that
// are too short, ids without records and records that do not parse call nothing.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "interface/QzData.h"
#include "interface/QzDataIO.h"
#include "interface/QzWebAPI.h"

#include <cstdint>
#include <optional>

// What one replay hands the replayed call and gets back from it. Each replay has its own, so a
// replay nested inside another leaves the outer one's result and directory alone.
struct QzReplayContext {
    // The replayed call's result (an id, a boolean or an int), 0 until it answers.
    std::int64_t result = 0;
    // Given to the replayed call in place of the directory written in the record.
    const char* viewDataDirectory = nullptr;
    // The user the replayed call runs for, when the replay is asked for by one: the record's
    // user id is whoever recorded it, perhaps in another session, whose active document may be
    // another than the one that holds the feature.
    std::optional<std::uint32_t> callingUser;

    std::uint32_t UserFor(std::uint32_t recordedUser) const {
        return callingUser.value_or(recordedUser);
    }
};

// Parses the record from the reader and calls the operation with its fields, storing the answer
// in the context; false, calling nothing, when the record does not parse.
using QzReplayFunction = bool (*)(QzDataReader& reader, QzReplayContext& context);

// Registers the replay of an operation; an operation registered twice keeps its first entry.
// Answers whether the entry was taken.
VARNHOLT_API bool RegisterReplay(QzWebAPI_ID operation, QzReplayFunction replay);
// Puts the replay of an operation in place of the registered one (null removes it) and answers
// the one it replaces, so that a test can install an entry for its scope and put back the old.
VARNHOLT_API QzReplayFunction SetReplay(QzWebAPI_ID operation, QzReplayFunction replay);
// The registered replay of an operation; null when it has none.
VARNHOLT_API QzReplayFunction FindReplay(QzWebAPI_ID operation);

// Replays one request record: nothing for a null record, one shorter than its operation id, the
// two test ids and ids outside the known range; the line "\tError: Failed to parsing
// parameters!" and result 0 for a record that does not parse as its operation's; otherwise the
// registered call, whose answer goes into the context. An operation with no registered replay
// calls nothing and leaves the result as it was.
VARNHOLT_API void ReplayApiCall(const QzData* request, QzReplayContext& context);

// The replay of the record type R: parses the record and stores Call's answer as the result.
// A request defines Call beside itself and registers ReplayRecord<R, Call> with QZ_REPLAY.
template <class R, std::int64_t (*Call)(const R& record, const QzReplayContext& context)>
bool ReplayRecord(QzDataReader& reader, QzReplayContext& context) {
    R record;
    if (!R::Parse(reader, record)) {
        return false;
    }
    context.result = Call(record, context);
    return true;
}

// Enters the replay of an operation into the table from the file that defines the request, at
// static initialisation.
#define QZ_REPLAY(operation, function) \
    static const bool kReplayRegistered_##operation = RegisterReplay(operation, function)
