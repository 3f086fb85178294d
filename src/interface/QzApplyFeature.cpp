// The exported replay of one feature of the active document's history, and the replay of its
// own record. It answers 0 with its line for a missing document or count, an index outside
// the valid history and a replay asked for while one runs; -1 for a hidden feature.
#include <Varnholt/QzWeb.h>

#include "document/QzEntityRecord.h"
#include "document/QzModelDoc.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeature.h"
#include "interface/QzFeatureReplay.h"
#include "interface/QzInterfaceFrame.h"
#include "interface/QzInterfaceHelpers.h"
#include "interface/QzRequestRecording.h"
#include "kernel/QzLog.h"
#include "viewdata/QzWeb3DViewData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kReplayed = 1;
constexpr int kNotReplayed = 0;
constexpr int kHidden = -1;

// Without an active document the block still closes, after the detail line.
constexpr QzFrameOptions kApplyFrame{.missingDocument = QzMissingDocument::DetailLine,
                                     .blockEndWithoutDocument = true};

// Replays the feature as the calling user, on the document that holds it, and rebuilds the
// view once when asked; the replayed call itself writes no view files.
int ReplayFeature(QzModelDoc* document, int user, QzFeature* feature, unsigned int index,
                  bool refresh, const char* directory) {
    const QzEntityRecord<QzFeature> replayed(feature);
    bool ok = false;
    {
        const QzReplayingFeatureScope replaying(document);
        ok = feature->Apply(nullptr, static_cast<std::uint32_t>(user));
        // The replayed call may have taken the feature away with what it changed.
        if (QzFeature* still = replayed.LiveOrNull()) {
            still->SetStatus(ok ? QzFeature::kStatusReplayed : QzFeature::kStatusReplayFailed);
        }
        const bool shown = ok && (!refresh || CreateWeb3DViewData(document, directory, true));
        LogMessage(0, FormatString("Apply Feature(%d) = %s", static_cast<int>(index),
                                   shown ? "Success" : "Failed"));
    }
    return ok ? kReplayed : kNotReplayed;
}

int ApplyFeature(QzRequestFrame& frame, unsigned int index, int* count, const char* directory) {
    QzModelDoc* document = frame.Document();
    if (!RequireOutput(count, "count")) {
        return kNotReplayed;
    }
    // A feature whose record applies a feature would replay without end.
    if (document->ReplayingFeature) {
        LogError("A feature cannot be applied while the document replays one.");
        return kNotReplayed;
    }
    const std::vector<QzFeature*> features = document->getValidFeatures();
    const int number = static_cast<int>(features.size());
    *count = number;
    if (index < 1 || index > features.size()) {
        LogError("The dest feature is not found!");
        return kNotReplayed;
    }
    // An assembly's view is rebuilt only after the last of its features, which a client
    // replays in order; the negative count tells it so.
    bool refresh = true;
    if (document->IsKindOf(QzEntityType_Assembly) && index != features.size()) {
        refresh = false;
        *count = -number;
    }
    QzFeature* feature = features[index - 1];
    if (!feature->Visible()) {
        return kHidden;
    }
    return ReplayFeature(document, frame.UserId(), feature, index, refresh, directory);
}

// The record of a feature replay applies the feature again; its answer is not the replay's.
bool ReplayApplyFeature(QzDataReader& reader, QzReplayContext& context) {
    QzDataProcessor::ApplyFeature_params record;
    if (!QzDataProcessor::ApplyFeature_params::Parse(reader, record)) {
        return false;
    }
    int count = 0;
    QzWeb_ApplyFeature(context.UserFor(record.userId), nullptr, record.number, &count,
                       context.viewDataDirectory);
    return true;
}

QZ_REPLAY(QzWebAPI_ApplyFeature, &ReplayApplyFeature);

}  // namespace

extern "C" {

VARNHOLT_API int QzWeb_ApplyFeature(uint32_t user, void* /*reserved*/, unsigned int featureIndex,
                                    int* count, const char* directory) {
    return RunFramed(
        QzFrameOf("QzWeb_ApplyFeature"), user, kApplyFrame,
        [&] {
            LogMessage(0, "featureIndex = " + std::to_string(featureIndex));
            LogLine("");
        },
        [&](QzRequestFrame& frame) { return ApplyFeature(frame, featureIndex, count, directory); });
}

}  // extern "C"
