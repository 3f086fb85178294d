// The request frame's steps and the helpers requests share. Refusals write their line and
// answer false; only the frame's constructor throws (an unframed entry, a failed lock).
#include "interface/QzInterfaceFrame.h"

#include "document/QzModelDoc.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzModeler.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

// Carries a request from lock to log end: the constructor takes the guard, then moves the user to
// the channel's document, and only then does FetchDocument look up the active one, so it finds the
// shared document. RunFramed drives these steps, and two flags, blockOpen_ and blockClosed_, keep
// the braces in the log to one pair at most. The free functions check a request's pointers and
// lengths, logging the reason for each refusal.
QzRequestFrame::QzRequestFrame(const QzFrameEntry& entry, std::uint32_t user,
                               const QzFrameOptions& options)
    : entry_(Framed(entry)),
      options_(options),
      userId_(static_cast<int>(user)),
      guard_(std::string(entry.name), &ApiMutex, entry.log != QzFrameLog::Block) {
    SwitchToCooperatingChannelDoc(userId_);
    // The host's console shows which request runs, whatever the log says.
    std::fwrite(entry_.name.data(), 1, entry_.name.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Called from the initialiser of entry_, which is declared before guard_, so the throw comes
// before the mutex is taken. Moving guard_ ahead of entry_ would break that.
const QzFrameEntry& QzRequestFrame::Framed(const QzFrameEntry& entry) {
    if (entry.log == QzFrameLog::Unframed) {
        throw std::invalid_argument("an unframed function has no request frame");
    }
    return entry;
}

void QzRequestFrame::BeginBlock() {
    if (LogsBlock() && !blockOpen_) {
        LogBlockBegin(guard_.Name().c_str());
        blockOpen_ = true;
    }
}

bool QzRequestFrame::FetchDocument() {
    if (!options_.needsDocument) {
        return true;
    }
    document_ = QzModeler::ActiveModelDoc(userId_);
    if (document_ != nullptr) {
        return true;
    }
    QzMissingDocument message = options_.missingDocument;
    // An entry of StartEndAndBlock, such as QzWeb_MirrorEntities, gets the detail line although it
    // logs a block.
    if (message == QzMissingDocument::ByGroup) {
        message = entry_.log == QzFrameLog::Block ? QzMissingDocument::ErrorLine
                                                  : QzMissingDocument::DetailLine;
    }
    if (message == QzMissingDocument::ErrorLine) {
        LogError("No active document is found!");
    } else {
        LogLine("\tNo active document is found.");
    }
    if (options_.blockEndWithoutDocument) {
        EndBlock();
    } else {
        LeaveBlockOpen();
    }
    return false;
}

void QzRequestFrame::EndBlock() {
    if (blockOpen_ && !blockClosed_) {
        LogBlockEnd();
    }
    // Set even when no brace was written, so the EndBlock that RunFramed calls after the work adds
    // nothing.
    blockClosed_ = true;
}

void SwitchToCooperatingChannelDoc(int userId) {
    const int channel = KernelClientChannel.load();
    if (userId <= 0 || channel < 1 || userId == channel) {
        return;
    }
    QzModelDoc* own = QzModeler::ActiveModelDoc(userId);
    QzModelDoc* shared = QzModeler::ActiveModelDoc(channel);
    // Once both share a document, later requests stop here and don't log the switch again.
    if (shared == nullptr || shared == own) {
        return;
    }
    if (QzModeler::SwitchActiveModelDoc(userId, shared)) {
        LogLine(FormatString("\tSwitch user (%d)'s active-doc to cooperating channel (%d)'s doc!",
                             userId, channel));
    }
}

bool ConvertInputLength(QzModelDoc* document, bool skip, bool refuseNegative, double* value) {
    if (!RequireOutput(value, "length")) {
        return false;
    }
    if (skip) {
        return true;
    }
    // NaN passes every comparison below and infinity survives the scaling: neither is a length.
    if (!std::isfinite(*value)) {
        LogError(FormatString("Value = %0.6lf is not valid for this.", *value));
        return false;
    }
    // Tested before the sign and the document: a tiny negative value becomes 0 even with
    // refuseNegative, and a zero length succeeds with a null document.
    if (zRcbGeoAccuracy::LengthIsZero(*value, zRcbGeoAccuracy::LengthAccuracy)) {
        *value = 0.0;
        return true;
    }
    if (refuseNegative &&
        zRcbGeoAccuracy::LengthIsNegative(*value, zRcbGeoAccuracy::LengthAccuracy)) {
        LogError(FormatString("Negative value = %0.6lf is not valid for this.", *value));
        return false;
    }
    // Only a nonzero length needs the unit. With a scale of 0.001, 25 becomes 0.025.
    if (document == nullptr) {
        LogError("No document gives the unit of the length.");
        return false;
    }
    *value *= document->LengthUnit().ScaleToSys();
    return true;
}

bool RequireOutput(const void* out, const char* label) {
    if (out != nullptr) {
        return true;
    }
    LogError(FormatString("The output %s is null.", InputText(label)));
    return false;
}

bool RequireList(int count, const void* list, const char* label) {
    // A negative count passes like 0, so the caller must not use it as a size.
    if (list != nullptr || count <= 0) {
        return true;
    }
    LogError(FormatString("The input %s is null for n = %d.", InputText(label), count));
    return false;
}
