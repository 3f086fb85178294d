// The frame every locking QzWeb_ function runs in (RunFramed), and the small helpers requests
// share: the switch to the cooperating channel's document, input lengths and input pointers.
// A frame lets no exception out: it logs "Unknown exception occurs." and answers false or 0.
#pragma once

#include "interface/QzFrameGroups.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzLog.h"

#include <cstdint>
#include <type_traits>
#include <utility>

class QzModelDoc;

// The message of a request that finds no active document.
enum class QzMissingDocument : std::uint8_t {
    // "\tNo active document is found." for the start-and-end group, the error form for blocks.
    ByGroup,
    // The line "\tNo active document is found.".
    DetailLine,
    // The error message "No active document is found!".
    ErrorLine,
};

// What a request asks of its frame beyond its group.
struct QzFrameOptions {
    // Whether the request works on the user's active document; without one it answers failure.
    bool needsDocument = true;
    QzMissingDocument missingDocument = QzMissingDocument::ByGroup;
    // The block opens after the document (and the recording) instead of before it, so that a
    // request without a document writes no block lines.
    bool blockAfterDocument = false;
    // Whether the block closes with "}" when there is no active document.
    bool blockEndWithoutDocument = false;
};

// One request in its frame: the guard holding ApiMutex, the user and the active document. The
// request's work reads it and decides where its block closes.
class QzRequestFrame {
public:
    // Steps 1 to 3 of the frame: the guard (lock and start lines), the switch to the
    // cooperating channel's document and the echo of the name on standard output. An unframed
    // entry is refused with std::invalid_argument, before anything is locked or written.
    QzRequestFrame(const QzFrameEntry& entry, std::uint32_t user, const QzFrameOptions& options);
    QzRequestFrame(const QzRequestFrame&) = delete;
    QzRequestFrame& operator=(const QzRequestFrame&) = delete;

    // The request's name and "{", for the block groups.
    void BeginBlock();
    // The user's active document, or its message; true when the request may go on.
    bool FetchDocument();
    // Writes "}" now, once; nothing for a request without block lines.
    void EndBlock();
    // The path the request takes writes no "}".
    void LeaveBlockOpen() { blockClosed_ = true; }

    int UserId() const { return userId_; }
    // The active document; null until fetched and for a request that needs none.
    QzModelDoc* Document() const { return document_; }
    const QzFrameEntry& Entry() const { return entry_; }
    bool LogsBlock() const { return entry_.log != QzFrameLog::StartEnd; }

private:
    static const QzFrameEntry& Framed(const QzFrameEntry& entry);

    QzFrameEntry entry_;
    QzFrameOptions options_;
    int userId_;
    LockAndLogFunction guard_;
    QzModelDoc* document_ = nullptr;
    bool blockOpen_ = false;
    bool blockClosed_ = false;
};

// Runs `work` (a callable taking QzRequestFrame& and answering bool or a number) in the frame
// of `entry`; `echo` writes the request's input lines into its block before the work. Answers
// the work's result, or false / 0 when there is no active document or anything threw.
template <class Echo, class Work>
auto RunFramed(const QzFrameEntry& entry, std::uint32_t user, const QzFrameOptions& options,
               Echo&& echo, Work&& work) -> std::invoke_result_t<Work&, QzRequestFrame&> {
    using Result = std::invoke_result_t<Work&, QzRequestFrame&>;
    static_assert(std::is_arithmetic_v<Result>, "a request answers bool or a number");
    try {
        QzRequestFrame frame(entry, user, options);
        if (!options.blockAfterDocument) {
            frame.BeginBlock();
            echo();
        }
        if (!frame.FetchDocument()) {
            return Result{};
        }
        // The requests that record run in RunFramedRecorded, which packs their request record
        // into the document's pending feature here, at the start of the work (unless the
        // document is replaying); the work commits it from inside its transaction once it
        // succeeded.
        if (options.blockAfterDocument) {
            frame.BeginBlock();
            echo();
        }
        // The work: partition, transaction, the operation and the view refresh into the
        // request's directory.
        const Result result = work(frame);
        // The "}" of a block the work neither closed nor left open.
        frame.EndBlock();
        return result;
    } catch (...) {
        // The guard has gone with the frame: the mutex is free and its end line written.
        LogLine("Unknown exception occurs.");
        return Result{};
    }
}

template <class Work>
auto RunFramed(const QzFrameEntry& entry, std::uint32_t user, const QzFrameOptions& options,
               Work&& work) -> std::invoke_result_t<Work&, QzRequestFrame&> {
    return RunFramed(
        entry, user, options, [] {}, std::forward<Work>(work));
}

// When a channel is set and the user is another than the channel's own, makes the channel
// user's active document the user's too, with a line saying so.
void SwitchToCooperatingChannelDoc(int userId);

// Brings a length given in the document's unit into the system unit (the metre). With skip the
// value is no length and stays as it is. A value within the length accuracy of zero becomes
// exactly 0. Refused with an error line, the value unchanged: a value that is not finite, a
// negative one when refuseNegative is set, and a missing value or document.
bool ConvertInputLength(QzModelDoc* document, bool skip, bool refuseNegative, double* value);

// A text argument as requests read it: null is the empty text.
inline const char* InputText(const char* text) {
    return text != nullptr ? text : "";
}
// Whether a required out-argument was given; a null one is refused with an error line.
bool RequireOutput(const void* out, const char* label);
// Whether a list of `count` items can be read: a null list with a count above 0 is refused
// with an error line.
bool RequireList(int count, const void* list, const char* label);
