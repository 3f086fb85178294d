// The frustrum file callbacks: the file table with its 32 stream ids, the header lines, the
// shared text buffer and the open, read, write, seek, tell and close of kernel files.
// Every failure is an ifail code; nothing here throws into the kernel.
#include "kernel/QzKernelFileCallbacks.h"

#include "kernel/QzDeltaStore.h"

#include "zRCommonBase/zRPahHelper.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// Stream ids run from 1 to this number; 0 marks a record that holds no id, as cvFile::Close relies
// on.
constexpr int kMaxOpenFiles = 32;
// The open callbacks store this before any check, so a refused open leaves an id that no record
// can have.
constexpr int kStreamIdUnset = -32764;
// Handed out by FileOpenWrite for a schema file it could not create. FileWrite and FileClose
// recognise it together with the schema guise and answer success without looking for a record.
constexpr int kSchemaNotCreated = -1;
constexpr int kHeaderLineLimit = 288;
constexpr const char* kEndOfHeader = "**END_OF_HEADER";

// While the table exists, an id is either free or held by one listed record: the cvFile
// constructor moves it out of freeIds and Close moves it back.
struct FileTable {
    // Free stream ids, taken from and returned to the back: the smallest free id goes first
    // and a freed id is reused next.
    std::vector<int> freeIds;
    // Plain pointers to records made with new by the open callbacks; FileClose, DiscardRecord or
    // FrustrumStop deletes them, after Close has taken them off this list.
    std::vector<cvFile*> openFiles;
};

// Process-wide; the kernel calls these only on the thread that holds the interface lock.
std::unique_ptr<FileTable> fileTable;
// The open callbacks refuse to work while this is 0.
int startCount = 0;
std::string headerLines[3];
std::vector<char> textBuffer;
std::string rollbackFolder;

// Each line is 80 characters before its line end: 54 + 26 stars, again 54 + 26, and 15 + 65.
// SkipHeader compares against the first line and the end marker, so a change here also changes
// which files it recognises.
void BuildHeaderLines() {
    const std::string stars(26, '*');
    headerLines[0] = "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz" + stars + "\n";
    headerLines[1] = "**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789" + stars + "\n";
    headerLines[2] = std::string(kEndOfHeader) + std::string(65, '*') + "\n";
}

// Only ever grows the shared buffer; it is released when the last file closes or the frustrum
// stops. Running out of memory becomes false, which Read and Write turn into an ifail.
bool GrowTextBuffer(std::size_t size) {
    if (textBuffer.size() >= size)
        return true;
    try {
        textBuffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Asked by each open callback before it makes a record, because the cvFile constructor takes an id
// only if one is free and reports success either way.
bool FreeStreamIdExists() {
    return fileTable != nullptr && !fileTable->freeIds.empty();
}

// Null for an id that is not open, including the two negative special ids, so a callback can
// reject a stale id without touching a deleted record.
cvFile* FindOpenFile(int streamId) {
    if (fileTable == nullptr)
        return nullptr;
    for (cvFile* file : fileTable->openFiles) {
        if (file->StreamId() == streamId)
            return file;
    }
    return nullptr;
}

std::string LowerCase(std::string text) {
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF, which bytes above 127 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file ending of a guise when writing, and whether the format suffix follows it; false for
// guises that cannot be written.
bool WriteEnding(int guise, std::string& ending, bool& withFormat) {
    // Holds unless a case below clears it: a text part ends in .x_t and a binary one in .x_b,
    // while XML ends in plain .xml.
    withFormat = true;
    switch (guise) {
        case PK_guise_snapshot:
            ending = ".n";
            return true;
        case PK_guise_journal:
            ending = ".j";
            return true;
        case PK_guise_part:
            ending = ".x";
            return true;
        case PK_guise_transmit_xmt:
            ending = ".xmt";
            withFormat = false;
            return true;
        case PK_guise_schema:
            ending = ".s";
            return true;
        case PK_guise_partition:
            ending = ".p";
            return true;
        case PK_guise_delta:
            ending = ".d";
            return true;
        case PK_guise_xml:
            ending = ".xml";
            withFormat = false;
            return true;
        default:
            return false;
    }
}

bool ReadableGuise(int guise) {
    // The first test leans on the numeric order of the guise constants from snapshot to schema;
    // partition and delta are added by name.
    return (guise >= PK_guise_snapshot && guise <= PK_guise_schema) ||
           guise == PK_guise_partition || guise == PK_guise_delta;
}

bool KnownFormat(int format) {
    return format == PK_format_binary || format == PK_format_text;
}

// The kernel's name as given, without the ".XMT_TXT" or ".XMT_BIN" that some callers add.
std::string NameForReading(const char* name, int length) {
    // Built from the given length, so the name need not end in a null character.
    std::string text(name, static_cast<std::size_t>(length));
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos) {
        const std::string suffix = text.substr(dot + 1);
        // The match is exact, upper case only. The 8 removed characters are the dot and the 7 of
        // the suffix: BOX.XMT_TXT has 11 characters and becomes BOX.
        if ((suffix == "XMT_TXT" || suffix == "XMT_BIN") && text.size() >= 8)
            text.resize(text.size() - 8);
    }
    return text;
}

// Closes and forgets a record whose open could not be completed.
void DiscardRecord(cvFile* file) {
    // Gives the stream id back and drops a replacement that was not committed, so a failed open
    // uses up no id and leaves no new target.
    file->Close();
    delete file;
}

// Reads past the header lines of a file this frustrum wrote; a file without them is rewound.
int SkipHeader(cvFile* file) {
    char line[kHeaderLineLimit];
    int length = 0;
    int ifail = PK_ifail_ok;
    // Read as text whatever the file's format, since the header of a binary file is written as
    // text too. Read copies no terminator, so only the returned length tells where the line ends.
    file->Read(line, true, kHeaderLineLimit, &length, &ifail);
    if (ifail != PK_ifail_ok)
        return ifail;
    const std::string& first = headerLines[0];
    const std::size_t compared = first.size() - 1;  // the line end may differ
    if (static_cast<std::size_t>(length) < compared ||
        std::memcmp(line, first.data(), compared) != 0) {
        // The line just read is already content, so the kernel must get the file from its first
        // byte.
        std::rewind(file->File());
        return PK_ifail_ok;
    }
    const std::size_t endLength = std::strlen(kEndOfHeader);
    // Ends at the marker or at the first failed read, so a header without its marker gives the
    // end-of-file code and FileOpenRead refuses the file.
    while (true) {
        file->Read(line, true, kHeaderLineLimit, &length, &ifail);
        if (ifail != PK_ifail_ok)
            return ifail;
        // Only the 15 characters of the marker are compared; the stars and the line end after it
        // do not matter.
        if (static_cast<std::size_t>(length) >= endLength &&
            std::memcmp(line, kEndOfHeader, endLength) == 0)
            return PK_ifail_ok;
    }
}

std::string SchemaFolder() {
    const char* configured = std::getenv("P_SCHEMA");
    // P_SCHEMA counts only when it is set, not empty and names an existing folder; otherwise the
    // folder beside the library is used.
    if (configured != nullptr && *configured != '\0' && zRPahHelper::IsDirectoryExist(configured))
        return configured;
    // The modelling library is linked into this library, so its schema folder sits beside it.
    return zRPahHelper::JoinPath(zRPahHelper::GetLibraryDirectory(), "Schema");
}

bool MakeRollbackFolder() {
    // One folder serves all rollback files of the process; a new one is made only if the first has
    // disappeared.
    if (!rollbackFolder.empty() && zRPahHelper::IsDirectoryExist(rollbackFolder))
        return true;
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        zRPahHelper::JoinPath(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp",
                              "varnholt-rollback-XXXXXX");
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable copy with
    // its own null terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return false;
    rollbackFolder = buffer.data();
    return true;
}

void RemoveRollbackFolder() {
    if (rollbackFolder.empty())
        return;
    // rmdir removes only an empty folder, so the rollback files in it have to be deleted first.
    rmdir(rollbackFolder.c_str());
    rollbackFolder.clear();
}

}  // namespace

// ---------------------------------------------------------------- cvFile

cvFile::cvFile(std::FILE* file, int guise, int format, int mode, const std::string& name,
               const std::string& key, int* ifail)
    : guise_(guise),
      format_(format),
      mode_(mode),
      name_(name.substr(0, kMaxNameLength)),
      key_(key.substr(0, kMaxNameLength)),
      file_(file) {
    // Takes the id and lists the record in one step, so FindOpenFile can find it from here on. The
    // first file after a start gets id 1.
    if (FreeStreamIdExists()) {
        streamId_ = fileTable->freeIds.back();
        fileTable->freeIds.pop_back();
        fileTable->openFiles.push_back(this);
    }
    if (ifail != nullptr)
        *ifail = PK_ifail_ok;
}

cvFile::~cvFile() {
    // Harmless after an explicit Close, which leaves no stream, no replacement and an id of 0.
    Close();
}

void cvFile::SetReplacement(std::unique_ptr<zRSafeFiles::AtomicFileWrite> replacement) {
    // From here the replacement owns the stream that file_ points to, so only FinishReplacement
    // may end it.
    replacement_ = std::move(replacement);
}

// Commits or discards a written file once; a record without a replacement, or a second call,
// answers ok and changes nothing. Clearing file_ keeps Close from closing the same stream again.
int cvFile::FinishReplacement(bool keep) {
    if (replacement_ == nullptr)
        return PK_ifail_ok;
    file_ = nullptr;  // the replacement owns the stream
    bool done = true;
    if (keep)
        done = replacement_->Commit();
    else
        replacement_->Discard();
    replacement_.reset();
    return done ? PK_ifail_ok : PK_ifail_close;
}

int cvFile::Close() {
    int result = PK_ifail_ok;
    FinishReplacement(false);  // a written file never closed by the kernel is not kept
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0)
            result = PK_ifail_close;
        file_ = nullptr;
    }
    // The id goes back only when the record is still listed, so a repeated Close cannot put it
    // into freeIds twice. The table itself may already be gone.
    if (streamId_ != 0 && fileTable != nullptr) {
        auto& open = fileTable->openFiles;
        const auto listed = std::find(open.begin(), open.end(), this);
        if (listed != open.end()) {
            open.erase(listed);
            fileTable->freeIds.push_back(streamId_);
        }
    }
    streamId_ = 0;
    return result;
}

void cvFile::Read(char* buffer, bool forceText, int maximum, int* actualCount, int* ifail) {
    *actualCount = 0;
    if (file_ == nullptr || buffer == nullptr || maximum <= 0) {
        *ifail = PK_ifail_other;
        return;
    }
    if (forceText || format_ == PK_format_text) {
        // fgets adds a terminator, but the kernel's buffer has room for the maximum only. With a
        // maximum of 80, up to 81 bytes land in the shared buffer and at most 80 are copied on. A
        // longer line arrives in pieces over several calls.
        if (!GrowTextBuffer(static_cast<std::size_t>(maximum) + 1)) {
            *ifail = PK_ifail_other;
            return;
        }
        if (std::fgets(textBuffer.data(), maximum + 1, file_) == nullptr) {
            *ifail = std::feof(file_) ? PK_ifail_end_of_file : PK_ifail_read;
            return;
        }
        const std::size_t length = std::strlen(textBuffer.data());
        std::memcpy(buffer, textBuffer.data(), length);
        *actualCount = static_cast<int>(length);
        *ifail = PK_ifail_ok;
        return;
    }
    const std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(maximum), file_);
    // A short read still counts as success with its smaller count; the end of the file is reported
    // only when nothing at all was read.
    if (read == 0) {
        *ifail = std::feof(file_) ? PK_ifail_end_of_file : PK_ifail_read;
        return;
    }
    *actualCount = static_cast<int>(read);
    *ifail = PK_ifail_ok;
}

void cvFile::Write(const char* buffer, bool forceText, int count, int* ifail) {
    if (file_ == nullptr || count < 0 || (buffer == nullptr && count > 0)) {
        *ifail = PK_ifail_other;
        return;
    }
    if (forceText || format_ == PK_format_text) {
        // fputs needs a terminator and the kernel gives only a count, so the text is copied into a
        // buffer one byte larger.
        if (!GrowTextBuffer(static_cast<std::size_t>(count) + 1)) {
            *ifail = PK_ifail_other;
            return;
        }
        // A null buffer is allowed with a count of 0, and memcpy must not be given a null pointer
        // even then.
        if (count > 0)
            std::memcpy(textBuffer.data(), buffer, static_cast<std::size_t>(count));
        textBuffer[static_cast<std::size_t>(count)] = '\0';
        *ifail = std::fputs(textBuffer.data(), file_) == EOF ? PK_ifail_other : PK_ifail_ok;
        return;
    }
    const std::size_t written = std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_);
    *ifail = written < static_cast<std::size_t>(count) ? PK_ifail_write : PK_ifail_ok;
}

// ---------------------------------------------------------------- frustrum callbacks

void FrustrumStart(int* ifail) {
    // Only the first start sets up the table and header lines; later ones just raise the count, so
    // files that are already open keep their ids.
    if (startCount <= 0) {
        if (fileTable == nullptr) {
            fileTable = std::make_unique<FileTable>();
            for (int id = kMaxOpenFiles; id >= 1; --id)
                fileTable->freeIds.push_back(id);
        }
        BuildHeaderLines();
    }
    ++startCount;
    *ifail = PK_ifail_ok;
}

// Releases nothing: the open files and the table stay until FrustrumStop.
void FrustrumAbort(int* ifail) {
    *ifail = PK_ifail_ok;
}

// One stop ends the session however many starts came before it, because the count goes straight to
// 0.
void FrustrumStop(int* ifail) {
    if (fileTable != nullptr) {
        // Files still open at the stop are closed, so that their handles and written bytes
        // are not lost; rollback files are temporary and go with them.
        const std::vector<cvFile*> open = fileTable->openFiles;
        // The loop walks a copy because Close erases each record from openFiles. The mode and name
        // are read before the record is deleted, and a written file still open here is discarded,
        // not committed.
        for (cvFile* file : open) {
            const bool temporary = file->FileMode() == cvFile::kModeRollback;
            const std::string name = file->Name();
            file->Close();
            delete file;
            if (temporary)
                std::remove(name.c_str());
        }
        fileTable.reset();
        startCount = 0;
    }
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<char>().swap(textBuffer);
    // Has to follow the loop above, since the folder can be removed only once its rollback files
    // are gone.
    RemoveRollbackFolder();
    *ifail = PK_ifail_ok;
}

void FileOpenRead(const int* guise, const int* format, const char* name, const int* nameLength,
                  const int* skipHeader, int* streamId, int* ifail) {
    *ifail = PK_ifail_other;
    *streamId = kStreamIdUnset;
    if (startCount <= 0 || fileTable == nullptr)
        return;
    if (!FreeStreamIdExists()) {
        *ifail = PK_ifail_open;
        return;
    }
    // The format is not checked for the xmt guise; the other readable guises need binary or text.
    if (!ReadableGuise(*guise) || (*guise != PK_guise_transmit_xmt && !KnownFormat(*format)))
        return;
    if (name == nullptr || nameLength == nullptr || *nameLength < 0)
        return;

    const std::string key = NameForReading(name, *nameLength);
    std::string path = key;
    std::string secondChoice;
    if (*guise == PK_guise_schema) {
        // A schema is tried in the schema folder first and then under the name as given: SCH_A is
        // looked for as sch_a.sch_txt in that folder, then as SCH_A itself.
        secondChoice = key;
        path = SchemaFilePath(key);
    }
    // Longer names cannot be held by the kernel's file records: refuse rather than cut them.
    if (path.size() > cvFile::kMaxNameLength || key.size() > cvFile::kMaxNameLength)
        return;

    // Only regular files within the size cap are read: a device or FIFO would be read for ever
    // or block the kernel's thread.
    std::FILE* file = zRSafeFiles::OpenRegularFile(path);
    if (file == nullptr && *guise == PK_guise_schema) {
        path = secondChoice;
        file = zRSafeFiles::OpenRegularFile(path);
        if (file == nullptr) {
            *ifail = PK_ifail_not_found;
            return;
        }
    } else if (file == nullptr) {
        *ifail = errno == ENOENT ? PK_ifail_not_found : PK_ifail_open;
        return;
    }

    int created = PK_ifail_ok;
    // The constructor enters the record in the file table, which keeps it until FileClose or
    // FrustrumStop deletes it.
    cvFile* record = new cvFile(file, *guise, *format, cvFile::kModeRead, path, key, &created);
    // Only the value 1 skips the header. If that fails, the record is discarded and the kernel
    // gets the code of the failed read instead of a stream id.
    if (skipHeader != nullptr && *skipHeader == 1) {
        const int skipped = SkipHeader(record);
        if (skipped != PK_ifail_ok) {
            DiscardRecord(record);
            *ifail = skipped;
            return;
        }
    }
    *streamId = record->StreamId();
    *ifail = PK_ifail_ok;
}

void FileOpenWrite(const int* guise, const int* format, const char* name, const int* nameLength,
                   const char* /*header*/, const int* /*headerLength*/, int* streamId, int* ifail) {
    *ifail = PK_ifail_other;
    *streamId = kStreamIdUnset;
    if (startCount <= 0 || !FreeStreamIdExists())
        return;
    std::string ending;
    bool withFormat = true;
    if (!WriteEnding(*guise, ending, withFormat))
        return;
    if (withFormat) {
        if (!KnownFormat(*format))
            return;
        // The format matters only for endings that carry it, so the xmt and XML guises pass with
        // any format value.
        ending += *format == PK_format_binary ? "_b" : "_t";
    }
    if (name == nullptr || nameLength == nullptr || *nameLength < 0)
        return;

    const std::string key(name, static_cast<std::size_t>(*nameLength));
    std::string path = key + ending;
    // The ending is already on the name, so SchemaFilePath finds a dot and adds nothing: SCH_A in
    // text format becomes sch_a.s_t.
    if (*guise == PK_guise_schema)
        path = SchemaFilePath(path);
    if (path.size() > cvFile::kMaxNameLength || key.size() > cvFile::kMaxNameLength)
        return;

    // The kernel writes into this replacement; the target changes only when FileClose commits it.
    auto replacement = std::make_unique<zRSafeFiles::AtomicFileWrite>();
    if (!replacement->Open(path)) {
        // A schema file that cannot be written is skipped: its writes and its close succeed.
        if (*guise == PK_guise_schema) {
            *streamId = kSchemaNotCreated;
            *ifail = PK_ifail_ok;
        }
        return;
    }

    int created = PK_ifail_ok;
    std::FILE* file = replacement->File();
    cvFile* record = new cvFile(file, *guise, *format, cvFile::kModeWrite, path, key, &created);
    record->SetReplacement(std::move(replacement));
    // The first line and the end marker are what SkipHeader looks for, so they have to stay first
    // and last. The kernel's own header arguments are not used.
    const std::string header[] = {headerLines[0], headerLines[1], "**PART1;\n", "**PART3;\n",
                                  headerLines[2]};
    for (const std::string& line : header) {
        int written = PK_ifail_ok;
        // Forced to text so that the header is the same in binary files.
        record->Write(line.data(), true, static_cast<int>(line.size()), &written);
        if (written != PK_ifail_ok) {
            DiscardRecord(record);  // the temporary goes; the target is untouched
            *ifail = written;
            return;
        }
    }
    *streamId = record->StreamId();
    *ifail = PK_ifail_ok;
}

void FileOpenRollback(const int* guise, const int* /*minimumSize*/, const int* maximumSize,
                      int* actualSize, int* streamId, int* ifail) {
    *ifail = PK_ifail_other;
    *streamId = kStreamIdUnset;
    if (startCount <= 0 || fileTable == nullptr)
        return;
    if (!FreeStreamIdExists()) {
        *ifail = PK_ifail_open;
        return;
    }
    if (*guise != PK_guise_rollback)
        return;
    // Cooperating kernel processes share a working folder: each keeps its rollback file in a
    // private folder of its own, under a name that carries its process id.
    if (!MakeRollbackFolder()) {
        *ifail = PK_ifail_open;
        return;
    }
    const std::string path = RollbackFilePath();
    // Opened for both writing and reading, because the kernel reads back what it has rolled out;
    // an existing file of this name is emptied.
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        *ifail = PK_ifail_open;
        return;
    }
    int created = PK_ifail_ok;
    cvFile* record = new cvFile(file, PK_guise_rollback, PK_format_binary, cvFile::kModeRollback,
                                path, "rollback", &created);
    // Reports the maximum as the actual size; no space is reserved on disk for it.
    if (actualSize != nullptr && maximumSize != nullptr)
        *actualSize = *maximumSize;
    *streamId = record->StreamId();
    *ifail = PK_ifail_ok;
}

void FileClose(const int* guise, const int* streamId, const int* action, int* ifail) {
    if (*guise == PK_guise_schema && *streamId == kSchemaNotCreated) {
        *ifail = PK_ifail_ok;
        return;
    }
    cvFile* file = FindOpenFile(*streamId);
    // The guise has to match the one the file was opened with, so a mixed-up id is refused and the
    // file stays open.
    if (file == nullptr || file->Guise() != *guise) {
        *ifail = PK_ifail_other;
        return;
    }
    const bool removeAfter = file->FileMode() == cvFile::kModeRollback;
    // A written file replaces its target only now, and only when it is kept.
    const bool keep = action == nullptr || *action != PK_close_delete;
    // Copied now, because the record is deleted before the rollback file is removed.
    const std::string path = file->Name();
    // Must come before Close, which discards a replacement that is still pending. When both steps
    // fail, the commit's code is the one reported.
    const int finished = file->FinishReplacement(keep);
    int closed = file->Close();
    if (finished != PK_ifail_ok)
        closed = finished;
    delete file;
    // The shared text buffer is given back once no file is left open; the next text read or write
    // grows it again.
    if (fileTable->openFiles.empty())
        std::vector<char>().swap(textBuffer);
    if (closed != PK_ifail_ok) {
        *ifail = closed;
        return;
    }
    if (removeAfter && std::remove(path.c_str()) != 0) {
        *ifail = PK_ifail_close;
        return;
    }
    *ifail = PK_ifail_ok;
}

void FileRead(const int* guise, const int* streamId, const int* maximumCount, char* buffer,
              int* actualCount, int* ifail) {
    *actualCount = 0;
    cvFile* file = FindOpenFile(*streamId);
    if (file == nullptr || file->Guise() != *guise) {
        *ifail = PK_ifail_other;
        return;
    }
    // The kernel's own reads follow the file's format; only the header reading forces text.
    file->Read(buffer, false, *maximumCount, actualCount, ifail);
}

void FileWrite(const int* guise, const int* streamId, const int* count, const char* buffer,
               int* ifail) {
    // Pretends success for a schema file that could not be created, so the kernel carries on and
    // the data is dropped.
    if (*guise == PK_guise_schema && *streamId == kSchemaNotCreated) {
        *ifail = PK_ifail_ok;
        return;
    }
    cvFile* file = FindOpenFile(*streamId);
    if (file == nullptr || file->Guise() != *guise) {
        *ifail = PK_ifail_other;
        return;
    }
    file->Write(buffer, false, *count, ifail);
}

void FileSeek(const int* guise, const int* streamId, const int* position, int* ifail) {
    *ifail = PK_ifail_other;
    // Only rollback files can be positioned. The offset counts from the start of the file, so a
    // negative one is refused.
    if (*guise != PK_guise_rollback)
        return;
    cvFile* file = FindOpenFile(*streamId);
    if (file == nullptr || file->Guise() != PK_guise_rollback || *position < 0)
        return;
    if (std::fseek(file->File(), *position, SEEK_SET) == 0)
        *ifail = PK_ifail_ok;
}

void FileTell(const int* guise, const int* streamId, int* position, int* ifail) {
    *ifail = PK_ifail_other;
    // On a refusal the position is left as it was, so a caller must look at the ifail before using
    // it.
    if (*guise != PK_guise_rollback)
        return;
    cvFile* file = FindOpenFile(*streamId);
    if (file == nullptr || file->Guise() != PK_guise_rollback)
        return;
    const long offset = std::ftell(file->File());
    if (offset < 0)
        return;
    *position = static_cast<int>(offset);
    *ifail = PK_ifail_ok;
}

// Ties the callbacks to the kernel's slots. The file callbacks depend on the table that fstart
// sets up, so opens are refused until it has been called.
PK_SESSION_frustrum_t MakeKernelFrustrum() {
    PK_SESSION_frustrum_t frustrum;
    frustrum.fstart = FrustrumStart;
    frustrum.fabort = FrustrumAbort;
    frustrum.fstop = FrustrumStop;
    frustrum.fmallo = KernelMemoryAllocate;
    frustrum.fmfree = KernelMemoryFree;
    frustrum.ffoprd = FileOpenRead;
    frustrum.ffopwr = FileOpenWrite;
    frustrum.ffclos = FileClose;
    frustrum.ffread = FileRead;
    frustrum.ffwrit = FileWrite;
    frustrum.ffoprb = FileOpenRollback;
    frustrum.ffseek = FileSeek;
    frustrum.fftell = FileTell;
    return frustrum;
}

const std::string& FrustrumHeaderLine(int line) {
    // Static, so the reference returned for a number outside 1 to 3 stays valid after the call.
    static const std::string none;
    return line >= 1 && line <= 3 ? headerLines[line - 1] : none;
}

std::string RollbackFilePath() {
    // Empty until MakeRollbackFolder has succeeded, and again after the stop. For process id 4711
    // the file is rollback_4711.001 in that folder.
    if (rollbackFolder.empty())
        return std::string();
    return zRPahHelper::JoinPath(rollbackFolder, "rollback_" + std::to_string(getpid()) + ".001");
}

std::string SchemaFilePath(const std::string& name) {
    // Only the file name is folded to lower case: the folders are opened as they are spelled.
    std::string fileName = LowerCase(zRPahHelper::GetFileName(name));
    // Adds the ending only to a name without a dot, so names that already carry one, such as those
    // from FileOpenWrite, stay as they are.
    if (fileName.find('.') == std::string::npos)
        fileName += ".sch_txt";
    return zRPahHelper::JoinPath(SchemaFolder(), fileName);
}
