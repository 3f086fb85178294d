// The stream frustrum: part-file callbacks served from the current stream while one transfer
// runs, every other file forwarded to the callbacks in force before it. Failures are ifail
// codes towards the kernel and false towards the caller; nothing throws out of a transfer.
#include "document/QzStreamFrustrum.h"

#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK_part.h"
#include "QzModel/PK_session.h"
#include "QzModel/QzModelLibrary.h"

#include <exception>
#include <mutex>

namespace {

// The callbacks in force before the current transfer, and the stream it moves data through.
PK_SESSION_frustrum_t savedFrustrum;
IStream* currentStream = nullptr;

void StreamFileOpenRead(const int* guise, const int* format, const char* name,
                        const int* nameLength, const int* skipHeader, int* streamId, int* ifail) {
    if (*guise != PK_guise_part) {
        if (savedFrustrum.ffoprd == nullptr) {
            *ifail = PK_ifail_other;
            return;
        }
        return savedFrustrum.ffoprd(guise, format, name, nameLength, skipHeader, streamId, ifail);
    }
    // A stream read a second time, as the text form may be, starts again from its beginning.
    if (currentStream != nullptr && QzModeler::IsCorvidModeler()) {
        currentStream->Seek(0, STREAM_SEEK_SET, nullptr);
    }
    *streamId = 0;
    *ifail = PK_ifail_ok;
}

void StreamFileOpenWrite(const int* guise, const int* format, const char* name,
                         const int* nameLength, const char* header, const int* headerLength,
                         int* streamId, int* ifail) {
    if (*guise != PK_guise_part) {
        if (savedFrustrum.ffopwr == nullptr) {
            *ifail = PK_ifail_other;
            return;
        }
        return savedFrustrum.ffopwr(guise, format, name, nameLength, header, headerLength, streamId,
                                    ifail);
    }
    *streamId = 0;
    *ifail = PK_ifail_ok;
}

void StreamFileClose(const int* guise, const int* streamId, const int* action, int* ifail) {
    if (*guise != PK_guise_part) {
        if (savedFrustrum.ffclos == nullptr) {
            *ifail = PK_ifail_other;
            return;
        }
        return savedFrustrum.ffclos(guise, streamId, action, ifail);
    }
    *ifail = PK_ifail_ok;
}

// Fills the request with one read; the end of the data is a count of 0 with end of file, as the
// modelling library reads until it is told so.
void StreamFileRead(const int* guise, const int* streamId, const int* maxCount, char* buffer,
                    int* actualCount, int* ifail) {
    if (*guise != PK_guise_part) {
        if (savedFrustrum.ffread == nullptr) {
            *actualCount = 0;
            *ifail = PK_ifail_other;
            return;
        }
        return savedFrustrum.ffread(guise, streamId, maxCount, buffer, actualCount, ifail);
    }
    *actualCount = 0;
    if (currentStream == nullptr || buffer == nullptr || *maxCount <= 0) {
        *ifail = PK_ifail_read;
        return;
    }
    ULONG read = 0;
    if (FAILED(currentStream->Read(buffer, static_cast<ULONG>(*maxCount), &read))) {
        *ifail = PK_ifail_read;
        return;
    }
    *actualCount = static_cast<int>(read);
    *ifail = read == 0 ? PK_ifail_end_of_file : PK_ifail_ok;
}

void StreamFileWrite(const int* guise, const int* streamId, const int* count, const char* buffer,
                     int* ifail) {
    if (*guise != PK_guise_part) {
        if (savedFrustrum.ffwrit == nullptr) {
            *ifail = PK_ifail_other;
            return;
        }
        return savedFrustrum.ffwrit(guise, streamId, count, buffer, ifail);
    }
    ULONG written = 0;
    const bool whole =
        currentStream != nullptr && *count >= 0 &&
        SUCCEEDED(currentStream->Write(buffer, static_cast<ULONG>(*count), &written)) &&
        written == static_cast<ULONG>(*count);
    *ifail = whole ? PK_ifail_ok : PK_ifail_write;
}

// One transfer: holds ApiMutex, installs the stream callbacks and, on every way out, puts back
// the table and the Corvid file setting it found.
class StreamTransfer {
public:
    explicit StreamTransfer(IStream* stream) : lock_(ApiMutex) {
        if (currentStream != nullptr || stream == nullptr) {
            return;  // a nested transfer would overwrite the saved table
        }
        corvid_ = QzModeler::IsCorvidModeler(&cloud_);
        if (corvid_) {
            useDefaultFileIO_ = CVGMGetUseDefaultModelCmtFileIOCallback();
            CVGMSetUseDefaultModelCmtFileIOCallback(0);
        }
        PK_SESSION_ask_frustrum(&savedFrustrum);
        currentStream = stream;
        RegisterStreamFrustrum();
        active_ = true;
    }
    ~StreamTransfer() {
        if (!active_) {
            return;
        }
        currentStream = nullptr;
        PK_SESSION_register_frustrum(&savedFrustrum);
        if (corvid_) {
            CVGMSetUseDefaultModelCmtFileIOCallback(useDefaultFileIO_);
        }
    }
    StreamTransfer(const StreamTransfer&) = delete;
    StreamTransfer& operator=(const StreamTransfer&) = delete;

    bool Active() const { return active_; }
    bool Cloud() const { return cloud_; }

private:
    std::lock_guard<std::recursive_mutex> lock_;
    bool active_ = false;
    bool corvid_ = false;
    bool cloud_ = false;
    int useDefaultFileIO_ = 0;
};

}  // namespace

void RegisterStreamFrustrum() {
    PK_SESSION_frustrum_t frustrum;
    PK_SESSION_ask_frustrum(&frustrum);
    frustrum.ffoprd = StreamFileOpenRead;
    frustrum.ffopwr = StreamFileOpenWrite;
    frustrum.ffclos = StreamFileClose;
    frustrum.ffread = StreamFileRead;
    frustrum.ffwrit = StreamFileWrite;
    PK_SESSION_register_frustrum(&frustrum);
}

bool TransmitBodiesToStream(IStream* stream, int count, const int* bodyTags, bool text) {
    StreamTransfer transfer(stream);
    if (!transfer.Active()) {
        return false;
    }
    PK_PART_transmit_o_t options;
    options.transmit_format = text ? PK_transmit_format_text_c : PK_transmit_format_binary_c;
    options.transmit_flag = PK_LOGICAL_false;
    try {
        return PK_PART_transmit(count, bodyTags, "key", &options) == PK_ERROR_no_errors;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReceiveBodiesFromStream(IStream* stream, int* count, int** partTags, bool text) {
    StreamTransfer transfer(stream);
    if (!transfer.Active()) {
        return false;
    }
    PK_PART_receive_o_t options;
    options.transmit_format = text ? PK_transmit_format_text_c : PK_transmit_format_binary_c;
    options.receive_flag = PK_LOGICAL_false;
    try {
        return PK_PART_receive(transfer.Cloud() ? "key.cmt" : "key", &options, count, partTags) ==
               PK_ERROR_no_errors;
    } catch (const std::exception&) {
        return false;
    }
}
