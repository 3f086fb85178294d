// The replay table and the dispatcher's first steps: the operation id, the record's parse and
// the registered call. A record that cannot be replayed calls nothing; only a record that does
// not parse writes a line.
#include "interface/QzFeatureReplay.h"

#include "interface/QzRecordCatalog.h"
#include "kernel/QzLog.h"

#include <array>
#include <utility>

namespace {

std::array<QzReplayFunction, kQzWebAPILastId + 1>& ReplayTable() {
    static std::array<QzReplayFunction, kQzWebAPILastId + 1> table{};
    return table;
}

bool Replayable(QzWebAPI_ID operation) {
    return operation >= 1 && operation <= kQzWebAPILastId &&
           operation != QzWebAPI_TestGetDoubleNumber && operation != QzWebAPI_TestGetDoubleValues;
}

}  // namespace

bool RegisterReplay(QzWebAPI_ID operation, QzReplayFunction replay) {
    if (!Replayable(operation) || replay == nullptr || ReplayTable()[operation] != nullptr) {
        return false;
    }
    ReplayTable()[operation] = replay;
    return true;
}

QzReplayFunction SetReplay(QzWebAPI_ID operation, QzReplayFunction replay) {
    if (!Replayable(operation)) {
        return nullptr;
    }
    return std::exchange(ReplayTable()[operation], replay);
}

QzReplayFunction FindReplay(QzWebAPI_ID operation) {
    return Replayable(operation) ? ReplayTable()[operation] : nullptr;
}

void ReplayApiCall(const QzData* request, QzReplayContext& context) {
    if (request == nullptr) {
        return;
    }
    QzDataReader reader(request, false);
    std::int32_t id = 0;
    if (!reader.ReadNumber(id)) {
        return;
    }
    const auto operation = static_cast<QzWebAPI_ID>(id);
    if (!Replayable(operation)) {
        return;
    }
    const QzReplayFunction replay = FindReplay(operation);
    // Without a registered call the record's own parser still says whether it is readable.
    const QzRecordCodecEntry* codec = FindParamsCodec(operation);
    const bool parsed =
        replay != nullptr ? replay(reader, context) : codec != nullptr && codec->parses(*request);
    if (!parsed) {
        LogLine("\tError: Failed to parsing parameters!");
        context.result = 0;
    }
}
