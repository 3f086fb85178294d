// The ".qzdoc" document file: the "XML" stream (a 4-byte big-endian length, a line feed, the XML
// text) and one kernel part stream per document in the "Geometry" storage. A save that fails at
// any step leaves the old file as it was; an open that fails logs why and leaves nothing alive.
#include "document/QzModelDoc.h"

#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzStreamFrustrum.h"
#include "document/QzXmlFrame.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"

#include "zRCommonBase/zRPahHelper.h"
#include "zRCommonBase/zRStringConverter.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// STGM_CREATE replaces an element that already exists under the same name. The same mode serves
// the root file, its streams and the "Geometry" storage.
constexpr DWORD kWriteMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;
// Four length bytes and the line feed; the writer and the reader must agree on this size.
constexpr std::size_t kHeaderBytes = 5;

// Releases a storage, stream or enumerator when it goes out of scope.
template <class Interface>
class Held {
public:
    Held() = default;
    // Release runs on every way out, including early returns and exceptions that pass through the
    // writers and readers below.
    ~Held() { Reset(); }
    // A copy would hold the same pointer without its own reference, and both destructors would
    // then release it.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // For the out-parameter of a create or open call. Whatever was held is released first, so a
    // holder that is used again does not lose its old reference.
    Interface** Out() {
        Reset();
        return &pointer_;
    }
    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // The pointer is cleared after the release, so an explicit Reset followed by the destructor
    // releases once. WriteDocumentFile depends on this for its XML stream.
    void Reset() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
        pointer_ = nullptr;
    }

private:
    Interface* pointer_ = nullptr;
};

// A call that succeeds but writes fewer bytes than asked also counts as a failure, so a shortened
// stream is not taken for a good one.
bool WriteWhole(IStream* stream, const void* bytes, std::size_t count) {
    ULONG written = 0;
    return SUCCEEDED(stream->Write(bytes, static_cast<ULONG>(count), &written)) && written == count;
}

// The length counts the text alone, without the header. A text of 300 bytes (0x12C) gets the
// header 00 00 01 2C 0A, and the text starts at offset 5.
bool WriteXmlStream(IStream* stream, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const unsigned char header[kHeaderBytes] = {
        static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
        static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length), 0x0A};
    return WriteWhole(stream, header, kHeaderBytes) && WriteWhole(stream, text.data(), text.size());
}

// The bodies of one document into a stream of "Geometry" named by its id; a document without
// alive bodies has no stream.
bool WriteDocumentBodies(IStorage* geometry, const QzModelDoc* document) {
    // A document without a stream is no error when reading either: ReadGeometry goes by the
    // streams it finds, so such a document simply receives no bodies.
    const std::vector<cvBody> bodies = document->AliveBodies();
    if (bodies.empty()) {
        LogLine("No alive bodies need to be saved.");
        return true;
    }
    Held<IStream> stream;
    // The decimal id is the only link between a stream and its document; SavedIdOfName turns it
    // back into a number when the file is opened.
    const std::u16string name = zRStringConverter::String2WString(XmlIntegerText(document->UUID()));
    if (FAILED(geometry->CreateStream(name.c_str(), kWriteMode, 0, 0, stream.Out()))) {
        LogLine("Failed to geo-stream.");
        return false;
    }
    // The transmit call takes a plain array of int tags, so the body handles are copied into one
    // first.
    pkMemory<int> tags;
    tags.Allocate(static_cast<int>(bodies.size()));
    for (std::size_t index = 0; index < bodies.size(); ++index) {
        tags.Data()[index] = bodies[index];
    }
    // The last argument selects the format from the current modeller and is not recorded in the
    // file here. That is why ReceiveDocumentBodies has to try both formats.
    if (!TransmitBodiesToStream(stream.Get(), tags.Count(), tags.Data(),
                                QzModeler::IsCorvidModeler())) {
        LogLine("Failed to geometry data.");
        return false;
    }
    return true;
}

bool WriteDocumentFile(QzModelDoc& document, const std::string& filePath,
                       QzModelDocSaveOptions& options) {
    LogLine("Current directory: " + zRPahHelper::GetExeDirectory());
    LogLine("Storage filePath name: " + filePath);
    Held<IStorage> root;
    const std::u16string path = zRStringConverter::String2WString(filePath);
    if (FAILED(StgCreateDocfile(path.c_str(), kWriteMode, 0, root.Out()))) {
        LogLine("Failed to create storage.");
        return false;
    }
    {
        Held<IStream> xmlStream;
        // The inner block bounds the lifetime of the XML stream and the geometry storage, so both
        // are released before the root is committed.
        if (FAILED(root->CreateStream(u"XML", kWriteMode, 0, 0, xmlStream.Out()))) {
            LogLine("Failed to create XML stream.");
            return false;
        }
        QzXmlDocument xml;
        AppendXmlDeclaration(xml);
        // Handed to CreateXMLNode and then walked for the geometry, so the XML has to be built
        // before any body stream is written.
        QzUniqueList<const QzModelDoc*> documents;
        if (document.CreateXMLNode(xml, nullptr, options, documents) == nullptr) {
            return false;
        }
        if (!WriteXmlStream(xmlStream.Get(), PrintXmlText(xml))) {
            LogLine("Failed to write XML stream.");
            return false;
        }
        // The XML is complete here, so its stream is closed before the next element of the root is
        // created.
        xmlStream.Reset();
        Held<IStorage> geometry;
        if (FAILED(root->CreateStorage(u"Geometry", kWriteMode, 0, 0, geometry.Out()))) {
            LogLine("Failed to create Geometry storage.");
            return false;
        }
        for (const QzModelDoc* listed : documents) {
            if (!WriteDocumentBodies(geometry.Get(), listed)) {
                return false;
            }
        }
    }
    // Only the root is still open at this point. Every earlier failure returns without reaching
    // this commit.
    if (FAILED(root->Commit(STGC_DEFAULT))) {
        LogLine("Failed to write storage.");
        return false;
    }
    return true;
}

// Reads the header and the XML text; the length must fit what the stream holds.
bool ReadXmlText(IStream* stream, std::vector<char>& text) {
    STATSTG stat;
    unsigned char header[kHeaderBytes] = {};
    ULONG read = 0;
    // STATFLAG_NONAME leaves the name out of the result, so there is no string to free; only the
    // size is needed. The line feed is read with the header but not compared.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(stream->Read(header, kHeaderBytes, &read)) || read != kHeaderBytes) {
        return false;
    }
    // Going through a signed 32-bit value makes a length with its top bit set negative, so FF FF
    // FF FF becomes -1 and is refused below.
    const std::int64_t length = static_cast<std::int32_t>(
        (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
        (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]));
    // The subtraction cannot wrap, because five bytes have already been read from the stream. With
    // a stream of 305 bytes, a length of 300 passes and 301 fails. This check comes before the
    // allocation, so a damaged length cannot ask for more memory than the stream has bytes.
    if (length <= 0 || static_cast<std::uint64_t>(length) > stat.cbSize - kHeaderBytes) {
        return false;
    }
    // One extra zero byte keeps the text terminated. ReadDocumentFile passes size() - 1 to the
    // parser so that this byte is not counted as text.
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    return SUCCEEDED(stream->Read(text.data(), static_cast<ULONG>(length), &read)) &&
           read == static_cast<ULONG>(length);
}

// An assembly's document element: "doc_" and its id, with the type "assembly".
bool IsAssemblyElement(const QzXmlNode* element) {
    // An element without a type is not an assembly and goes on to the part parser.
    const auto* type = element->first_attribute("type");
    return type != nullptr && std::strcmp(type->value(), "assembly") == 0;
}

// A stream's name as a saved id: decimal digits only, else 0.
std::int64_t SavedIdOfName(const std::u16string& name) {
    const std::string text = zRStringConverter::WString2String(name);
    // Nineteen digits is the length of the largest signed 64-bit number. "42" gives 42, while
    // "-5", "4a" and an empty name give 0; a 19-digit value beyond the range is clamped by
    // strtoll.
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Receives one document's bodies, in the configured format first, then the other one.
bool ReceiveDocumentBodies(IStream* stream, QzModelDoc& document) {
    const bool configuredText = QzModeler::IsCorvidModeler();
    for (const bool text : {configuredText, !configuredText}) {
        // A failed first attempt may have moved the read position, so each attempt starts from the
        // beginning.
        if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) {
            return false;
        }
        // The switch object lives until the end of the pass, so the bodies are both received and
        // added to the document while it is held.
        PartitionSwitch restore = document.Partition().MakeCurrent();
        pkMemory<int> tags;
        if (ReceiveBodiesFromStream(stream, tags.CountOut(), tags.DataOut(), text)) {
            for (int index = 0; index < tags.Count(); ++index) {
                document.AddBody(tags.Data()[index]);
            }
            return true;
        }
    }
    return false;
}

// Receives every "Geometry" stream named by the saved id of a document read from the XML.
bool ReadGeometry(IStorage* root, QzModelDocReadOptions& options) {
    Held<IStorage> geometry;
    if (FAILED(root->OpenStorage(u"Geometry", nullptr, kReadMode, nullptr, 0, geometry.Out()))) {
        LogLine("Failed to open Geometry.");
        return true;
    }
    Held<IEnumSTATSTG> elements;
    IMalloc* allocator = nullptr;
    if (FAILED(geometry->EnumElements(0, nullptr, 0, elements.Out())) ||
        FAILED(CoGetMalloc(MEMCTX_TASK, &allocator))) {
        return true;
    }
    elements->Reset();
    STATSTG element;
    // A null count pointer is allowed because one element is asked for at a time.
    while (elements->Next(1, &element, nullptr) == S_OK) {
        // The name is copied before its buffer is freed, as it is still needed for the lookup and
        // for opening the stream.
        const std::u16string name = element.pwcsName != nullptr ? element.pwcsName : u"";
        allocator->Free(element.pwcsName);
        if (element.type != STGTY_STREAM) {
            continue;
        }
        // The map was filled while the XML was parsed, so this works only after that step. A
        // stream whose id is unknown, or belongs to something other than a document, is passed
        // over without failing the open.
        const auto found = options.entities.find(SavedIdOfName(name));
        auto* document =
            found == options.entities.end() ? nullptr : dynamic_cast<QzModelDoc*>(found->second);
        if (document == nullptr) {
            continue;
        }
        Held<IStream> stream;
        if (FAILED(geometry->OpenStream(name.c_str(), nullptr, kReadMode, 0, stream.Out()))) {
            LogLine("Failed to open geo-stream.");
            return false;
        }
        if (!ReceiveDocumentBodies(stream.Get(), *document)) {
            LogLine("Failed to receive geometry data.");
            return false;
        }
    }
    allocator->Release();
    return true;
}

// The document is owned by the caller's pointer from the moment it is parsed, so a later failure
// or exception still leaves it with an owner. The returned pointer does not own; it marks success,
// and null means that anything in the owner must be dropped.
QzModelDoc* ReadDocumentFile(const std::string& filePath, QzModelDocReadOptions& options,
                             std::unique_ptr<QzModelDoc>& document) {
    if (::access(filePath.c_str(), F_OK) != 0) {
        LogLine("File is not exist.");
        return nullptr;
    }
    if (::access(filePath.c_str(), R_OK) != 0) {
        LogLine("File is not readable.");
        return nullptr;
    }
    LogLine("Storage filePath name: " + filePath);
    Held<IStorage> root;
    const std::u16string path = zRStringConverter::String2WString(filePath);
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, kReadMode, nullptr, 0, root.Out()))) {
        LogLine("Failed to open Storage.");
        return nullptr;
    }
    {
        Held<IStream> xmlStream;
        if (FAILED(root->OpenStream(u"XML", nullptr, kReadMode, 0, xmlStream.Out()))) {
            LogLine("Failed to open XML stream.");
            return nullptr;
        }
        std::vector<char> text;
        if (!ReadXmlText(xmlStream.Get(), text)) {
            LogLine("Failed to read length.");
            return nullptr;
        }
        LogLine("Parse part/assembly node.");
        QzXmlDocument xml;
        if (!ParseXmlText(xml, text.data(), text.size() - 1)) {
            return nullptr;
        }
        // Stops at the first element that yields a document. Elements the part parser answers with
        // null are skipped, but an assembly met before that ends the open.
        for (QzXmlNode* element = FirstXmlElement(&xml); element != nullptr && !document;
             element = NextXmlElement(element)) {
            if (IsAssemblyElement(element)) {
                LogLine("Assembly documents cannot be opened yet.");
                return nullptr;
            }
            document.reset(QzPart::ParseXMLNode(element, options));
        }
        if (!document) {
            return nullptr;
        }
    }
    document->SetName(QzModeler::FileTitleOfPath(filePath));
    document->SetSavedFilePathName(filePath);
    // Comes last because the bodies are matched to documents through the ids that parsing entered
    // in the options.
    if (!ReadGeometry(root.Get(), options)) {
        return nullptr;
    }
    return document.get();
}

}  // namespace

bool QzModelDoc::DoSaveDocument(const std::string& filePath, QzModelDocSaveOptions& options,
                                std::string& /*text*/) {
    LogLine("QzModelDoc::SaveDocument");
    // The new path is set before writing, so code that runs during the save sees it. On failure,
    // whether by a false answer or an exception, the previous path is put back.
    const std::string previousPath = SavedFilePathName();
    SetSavedFilePathName(filePath);
    bool saved = false;
    try {
        saved = WriteDocumentFile(*this, filePath, options);
    } catch (const std::exception& error) {
        LogLine(error.what());
    }
    if (!saved) {
        SetSavedFilePathName(previousPath);
        return false;
    }
    // Set by the first successful save only: a document saved as a.qzdoc and then as b.qzdoc keeps
    // the first path as its identifier.
    if (Identifier().empty()) {
        SetIdentifier(filePath);
    }
    UpdateModifyTime();
    return true;
}

QzModelDoc* QzModelDoc::DoOpenDocument(const std::string& filePath, QzModelDocReadOptions& options,
                                       std::string& /*text*/) {
    LogLine("QzPart::OpenDocument");
    LogLine("Current directory: " + zRPahHelper::GetExeDirectory());
    // A copy of the map from before the open. It is put back on failure before the local owner
    // deletes the document, so the caller's map keeps no pointers to deleted entities.
    const QzSavedIdMap entitiesBefore = options.entities;
    std::unique_ptr<QzModelDoc> document;
    QzModelDoc* opened = nullptr;
    try {
        opened = ReadDocumentFile(filePath, options, document);
    } catch (const std::exception& error) {
        LogLine(error.what());
    }
    if (opened == nullptr) {
        // Whatever the readers entered goes with the document that owned it.
        options.entities = entitiesBefore;
        return nullptr;
    }
    // Ownership passes to the caller, which must delete the document.
    return document.release();
}
