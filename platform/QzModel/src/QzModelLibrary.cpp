// The library's own functions: modeller type, Corvid stand-ins, graphic output, the journal
// and the default part-stream switch. None of them fails except the journal's open.
#include "QzModel/QzModelLibrary.h"

#include "EntityTable.h"

#include <atomic>
#include <string>

namespace {
// These three settings are atomics, so their getters and setters work without ApiLock. The log
// writer is a plain pointer and is stored under that lock instead.
std::atomic<int> g_modelType{0};
std::atomic<int> g_cloud{0};
std::atomic<int> g_useDefaultCmtCallback{1};
CVGMLogWriter_f g_logWriter = nullptr;

// UTF-16 to UTF-8, surrogate pairs joined; an unpaired surrogate becomes U+FFFD.
std::string Utf8Of(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; *p; ++p) {
        char32_t c = *p;
        // Looking at p[1] stays inside the string: after a final lead surrogate it is the
        // terminating zero, which fails the range test, so the unit falls through to U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
            // step of p then passes the second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

extern "C" {

void SetQzModelType(int type) {
    g_modelType = type;
}
int GetQzModelType() {
    return g_modelType;
}
int IsQzModelTypeCorvid() {
    // Only type 1 counts as Corvid; other values set through SetQzModelType answer 0.
    return g_modelType == 1 ? 1 : 0;
}
void EnableCorvidCloud() {
    g_cloud = 1;
}
int IsCorvidCloudEnabled() {
    return g_cloud;
}

int CVGMCreateCorvidModeller(CVGMLogWriter_f writer) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    g_logWriter = writer;
    return 1;
}

void CVGMRegisterGraphicOutputCallbacks(void*) {}

int InitializeQzModelLog(const char16_t* path) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    // A null or empty path closes the journal and returns 0, the same result as a failed open, so
    // callers cannot tell the two apart by it.
    if (!path || !*path) {
        qzmodel::CloseJournal();
        return 0;
    }
    return qzmodel::OpenJournal(Utf8Of(path)) ? 1 : 0;
}

void CloseQzModelLog() {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    qzmodel::CloseJournal();
}

int CVGMGetUseDefaultModelCmtFileIOCallback() {
    return g_useDefaultCmtCallback;
}
void CVGMSetUseDefaultModelCmtFileIOCallback(int use_default) {
    // Any non-zero argument is stored as 1, so the getter returns just 0 or 1.
    g_useDefaultCmtCallback = use_default ? 1 : 0;
}

}  // extern "C"
