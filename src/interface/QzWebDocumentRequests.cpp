// The exported document requests (open, save, new document, length unit) and the two unframed
// test functions. Each request writes its failure line and answers 0 or false: for a null or
// malformed name, a document that cannot be opened, saved or made, and, through the frame, any
// exception. Nothing is made active or written on a failed path.
#include <Varnholt/QzWeb.h>

#include "document/QzModelDoc.h"
#include "document/QzModelDocOptions.h"
#include "interface/QzInterfaceFrame.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "viewdata/QzWeb3DViewData.h"

#include "zRCommonBase/zRStringConverter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

// Opening and making documents need the engine but no active document.
constexpr QzFrameOptions kWithoutDocument{.needsDocument = false};

constexpr std::size_t kNameBufferUnits = 128;

// A UTF-8 argument in the library's narrow form, for the echo lines; a null one is empty.
std::string Decoded(const char* text) {
    return text != nullptr ? zRStringConverter::decodeUTF8(text) : std::string();
}

// A file name or identifier the request may use: none for null or for bytes that are not
// UTF-8, which decoding would repair into another name.
std::optional<std::string> UsableName(const char* text) {
    if (text == nullptr || !zRStringConverter::IsValidUtf8(text)) {
        return std::nullopt;
    }
    return zRStringConverter::decodeUTF8(text);
}

// Makes the document the user's active one, and the cooperating channel's too when the user
// works beside a channel; false when the engine refuses the document.
bool Activate(int userId, QzModelDoc* document) {
    if (!QzModeler::SwitchActiveModelDoc(userId, document)) {
        return false;
    }
    const int channel = KernelClientChannel.load();
    if (userId > 0 && channel > 0 && channel != userId &&
        QzModeler::SwitchActiveModelDoc(channel, document)) {
        LogLine("\tAlso switch the active doc of the collaborating channel.");
    }
    return true;
}

// A new document from the file, with the identifier that finds it on the next open: the one
// given, else the file name, so that a second open of the same file does not read it again.
std::unique_ptr<QzModelDoc> OpenNew(const std::string& fileName, const std::string& identifier) {
    std::string error;
    std::unique_ptr<QzModelDoc> opened(QzModelDoc::OpenDocument(fileName, error));
    if (opened == nullptr) {
        return nullptr;
    }
    if (!identifier.empty()) {
        opened->SetIdentifier(identifier);
    } else if (opened->Identifier().empty()) {
        opened->SetIdentifier(fileName);
    }
    LogLine("\tSucceed to open file.");
    return opened;
}

int OpenFile(QzRequestFrame& frame, const char* fileName, const char* identifier,
             const char* directory) {
    std::optional<std::string> name = UsableName(fileName);
    std::optional<std::string> key =
        identifier != nullptr ? UsableName(identifier) : std::optional<std::string>("");
    if (!name || !key || QzModeler::UserManager() == nullptr) {
        LogLine("\tFailed to open file.");
        return 0;
    }
    // Identifiers are stored trimmed, so the key is trimmed as well.
    zRStringConverter::Trim(*key);
    const std::string given = *key;
    if (key->empty()) {
        key = *name;
        zRStringConverter::Trim(*key);
    }
    std::unique_ptr<QzModelDoc> opened;
    QzModelDoc* document = QzModeler::GetModelDoc(key->c_str());
    if (document != nullptr) {
        LogLine("\tFile has been opened before.");
    } else {
        opened = OpenNew(*name, given);
        document = opened.get();
    }
    if (document == nullptr || !Activate(frame.UserId(), document)) {
        LogLine("\tFailed to open file.");
        return 0;
    }
    // The engine's users hold it from here on; the engine deletes it when it stops.
    opened.release();
    CreateWeb3DViewData(document, directory, true);
    return document->DocType();
}

bool SaveFile(QzRequestFrame& frame, const char* fileName, std::uint32_t saveModel) {
    const std::optional<std::string> name = UsableName(fileName);
    bool saved = false;
    if (name) {
        // The writer reads the kernel's bodies in whatever partition is current.
        PartitionSwitch restore = frame.Document()->Partition().MakeCurrent();
        std::string error;
        saved = frame.Document()->SaveDocument(
            *name, static_cast<QzModelDocSaveModel>(static_cast<std::int32_t>(saveModel)), error);
    }
    LogLine(saved ? "\tSucceed to save file." : "\tFailed to save file.");
    return saved;
}

// The name as UTF-16 in the caller's 128 code units: at most 127, never half a surrogate
// pair, and zeros up to the end.
void WriteName(const std::string& name, char16_t* buffer) {
    const std::u16string wide = zRStringConverter::toWstring(name);
    std::size_t units = std::min(wide.size(), kNameBufferUnits - 1);
    if (units > 0 && units < wide.size() && wide[units - 1] >= 0xD800 && wide[units - 1] < 0xDC00) {
        --units;
    }
    std::copy_n(wide.begin(), units, buffer);
    std::fill(buffer + units, buffer + kNameBufferUnits, u'\0');
}

std::int64_t MakeNewDocument(QzRequestFrame& frame, int type, char16_t* nameBuffer,
                             const char* directory) {
    std::unique_ptr<QzModelDoc> made;
    if (type == QzModelDocType_Assembly) {
        LogLine("\tAssembly documents are not available yet.");
    } else if (QzModeler::UserManager() != nullptr) {
        made.reset(QzModelDoc::MakeNewDocument(type, true));
    }
    if (made == nullptr || !Activate(frame.UserId(), made.get())) {
        LogLine("\tFailed to make new document.");
        return 0;
    }
    // The engine's users hold it from here on; the engine deletes it when it stops.
    QzModelDoc* document = made.release();
    LogLine("\tSucceed to make new document.");
    CreateWeb3DViewData(document, directory, true);
    if (nameBuffer != nullptr) {
        WriteName(document->Name(), nameBuffer);
    }
    return document->UUID();
}

bool SetDocumentLengthUnit(QzRequestFrame& frame, const char* unitName) {
    QzUnit unit;
    if (unitName == nullptr || !QzUnit::GetPredefinedUnit(unitName, unit)) {
        LogLine("\tFailed to set lenght unit.");
        return false;
    }
    // Only lengths of later requests are read in the new unit: nothing is rescaled or undone.
    frame.Document()->SetLengthUnit(unit);
    LogLine("\tSucceed to set length unit.");
    return true;
}

}  // namespace

extern "C" {

VARNHOLT_API int QzWeb_OpenFile(uint32_t user, void* /*reserved*/, const char* fileName,
                                const char* identifier, const char* directory) {
    return RunFramed(
        QzFrameOf("QzWeb_OpenFile"), user, kWithoutDocument,
        [&] {
            LogLine("\tfn = " + Decoded(fileName));
            LogLine("\tidentifier = " + Decoded(identifier));
        },
        [&](QzRequestFrame& frame) { return OpenFile(frame, fileName, identifier, directory); });
}

VARNHOLT_API bool QzWeb_SaveFile(uint32_t user, void* /*reserved*/, const char* fileName) {
    return RunFramed(
        QzFrameOf("QzWeb_SaveFile"), user, QzFrameOptions{},
        [&] { LogLine("\tfn = " + Decoded(fileName)); },
        [&](QzRequestFrame& frame) {
            return SaveFile(frame, fileName, QzModelDocSaveModel_EmbedAll);
        });
}

VARNHOLT_API bool QzWeb_SaveFileWithModel(uint32_t user, void* /*reserved*/, const char* fileName,
                                          uint32_t saveModel) {
    return RunFramed(
        QzFrameOf("QzWeb_SaveFileWithModel"), user, QzFrameOptions{},
        [&] { LogLine("\tfn = " + Decoded(fileName)); },
        [&](QzRequestFrame& frame) { return SaveFile(frame, fileName, saveModel); });
}

VARNHOLT_API int64_t QzWeb_MakeNewDocument(uint32_t user, void* /*reserved*/, int type,
                                           char16_t* nameBuffer, const char* directory) {
    return RunFramed(
        QzFrameOf("QzWeb_MakeNewDocument"), user, kWithoutDocument,
        [&] { LogLine(FormatString("\tdoc type = %d", type)); },
        [&](QzRequestFrame& frame) { return MakeNewDocument(frame, type, nameBuffer, directory); });
}

VARNHOLT_API bool QzWeb_SetDocumentLengthUnit(uint32_t user, void* /*reserved*/,
                                              const char* unitName) {
    return RunFramed(
        QzFrameOf("QzWeb_SetDocumentLengthUnit"), user, QzFrameOptions{},
        [&] { LogLine(std::string("\tLength unit postfix = ") + InputText(unitName)); },
        [&](QzRequestFrame& frame) { return SetDocumentLengthUnit(frame, unitName); });
}

VARNHOLT_API bool QzWeb_TestGetDoubleValues(int count, double* values) {
    if (count < 1) {
        return true;
    }
    if (values == nullptr) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        values[i] = static_cast<double>(i + 1);
    }
    return true;
}

VARNHOLT_API int QzWeb_TestGetDoubleNumber(void) {
    return 31;
}

}  // extern "C"
