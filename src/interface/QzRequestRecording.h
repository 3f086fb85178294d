// The recording of requests as features of their document: entity ids turned into persistent
// text addresses, the request record kept as the document's pending feature while the request
// runs and handed to its history when it succeeds, and the replaying flag held for an inner
// call. Nothing here throws of its own; an id that names nothing gives the empty text.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "interface/QzData.h"
#include "interface/QzFeature.h"
#include "interface/QzInterfaceFrame.h"
#include "interface/QzWebAPI.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QzModelDoc;

// The persistent text address of each of the n ids in the document, in order: "" for an id that
// names nothing. contextIds, when given, holds per id the component the id is to be found in
// (a component address; a mate connector id brings its own component). A null ids gives no
// texts and leaves pointersOut alone; otherwise pointersOut, when given, receives a pointer to
// each text, valid as long as the answer lives.
VARNHOLT_API std::vector<std::string> MakeEntityIndexStrings(QzModelDoc* document, int n,
                                                             const char** ids,
                                                             std::vector<const char*>* pointersOut,
                                                             const char** contextIds);

// What a recording request hands its frame: its operation, its feature name and how to pack its
// _params record (request id 0, the user id, every entity id replaced by its text address).
struct QzRecordedRequest {
    QzWebAPI_ID operation = QzWebAPI_Unknown;
    const char* featureName = nullptr;
    // A new record buffer, or null when the record cannot be packed.
    std::function<QzData*(QzModelDoc* document)> package;
};

// A request record as recording packs it: request id 0, the given user's id, no endpoint.
template <class R>
QzData* PackageRecorded(R record, std::uint32_t user) {
    record.requestId = 0;
    record.userId = user;
    return R::Package(0, record);
}

// Unless the document is replaying: packs the request and makes the document's pending feature
// the new feature (none when nothing was packed), deleting the one pending before. Answers the
// new pending feature; null when none was made or the document is replaying (the slot is then
// left as it was).
VARNHOLT_API QzFeature* RecordRequest(QzModelDoc* document, const QzRecordedRequest& request);
// Inside the operation's still-open transaction, on success: takes the pending feature out of
// its slot and adds it to the document's history, so that undo withdraws it. True when nothing
// was pending or it was added.
VARNHOLT_API bool CommitPendingFeature(QzModelDoc* document);

// The recording of one request for the length of its operation: whatever of it is still
// pending when the operation ends (a failure or an exception; a success commits it) is
// discarded, so that no later commit can add a step that failed to the history.
class VARNHOLT_API QzPendingRecording {
public:
    QzPendingRecording(QzModelDoc* document, const QzRecordedRequest& request);
    ~QzPendingRecording();
    QzPendingRecording(const QzPendingRecording&) = delete;
    QzPendingRecording& operator=(const QzPendingRecording&) = delete;

private:
    QzEntityRecord<QzModelDoc> document_;
    QzEntityRecord<QzFeature> feature_;
};

// Sets the document's replaying flag for the scope of an inner call that would record itself,
// and puts back the value it found on every way out, exceptions included.
class VARNHOLT_API QzReplayingFeatureScope {
public:
    explicit QzReplayingFeatureScope(QzModelDoc* document);
    ~QzReplayingFeatureScope();
    QzReplayingFeatureScope(const QzReplayingFeatureScope&) = delete;
    QzReplayingFeatureScope& operator=(const QzReplayingFeatureScope&) = delete;

private:
    QzEntityRecord<QzModelDoc> document_;
    bool previous_ = false;
};

// RunFramed for a request that records: after the active document is fetched the request is
// recorded (unless the document is replaying), the work runs, and on success commits the
// pending feature with CommitPendingFeature inside its transaction; what is still pending of
// the request afterwards is discarded.
template <class Echo, class Work>
auto RunFramedRecorded(const QzFrameEntry& entry, std::uint32_t user, const QzFrameOptions& options,
                       const QzRecordedRequest& request, Echo&& echo, Work&& work)
    -> std::invoke_result_t<Work&, QzRequestFrame&> {
    return RunFramed(entry, user, options, std::forward<Echo>(echo), [&](QzRequestFrame& frame) {
        const QzPendingRecording recording(frame.Document(), request);
        return work(frame);
    });
}
