// Compound files written and read back through the structured-storage layer: elements, sizes,
// reads clamped at the end, the temporary renamed only on commit, and refusals of bad input.
#include "win32/StructuredStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Widens byte by byte, so it gives the right name only for ASCII paths: a two-byte UTF-8 letter
// would turn into two unrelated code units. The temporary directory's path must therefore be plain
// ASCII.
std::u16string Wide(const std::string& path) {
    return std::u16string(path.begin(), path.end());
}

// The whole content, without newline translation. A file that cannot be opened gives an empty
// string instead of an error, so callers have to check the size or compare the bytes.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a folder of its own, so that listing it shows exactly what the storage layer
// left behind, including any temporary file.
class StructuredStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart, and the test name
        // does so within one process.
        folder_ = fs::temp_directory_path() /
                  ("stg-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same process id may have left files here, and these would spoil
        // the folder listings.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Directory iteration has no defined order. The callers compare with a list of one name; a
    // test that expects several would have to sort first.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Writes a root stream "XML" and a storage "Geometry" with one stream per payload.
    HRESULT WriteFile(const fs::path& path, const std::string& xml,
                      const std::vector<std::pair<std::u16string, std::string>>& geometry,
                      bool commit = true) {
        IStorage* root = nullptr;
        HRESULT result = StgCreateDocfile(Wide(path.string()).c_str(), 0x1011, 0, &root);
        // Without a root there is nothing to write to or release, so the caller gets the failure
        // code itself.
        if (FAILED(result)) {
            return result;
        }
        IStream* stream = nullptr;
        // The checks here are EXPECT because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns an HRESULT.
        EXPECT_EQ(root->CreateStream(u"XML", 0x1011, 0, 0, &stream), S_OK);
        ULONG written = 0;
        EXPECT_EQ(stream->Write(xml.data(), static_cast<ULONG>(xml.size()), &written), S_OK);
        EXPECT_EQ(written, xml.size());
        // The stream must be closed before the commit below: a root with an open child refuses it
        // with STG_E_ACCESSDENIED.
        stream->Release();
        IStorage* storage = nullptr;
        EXPECT_EQ(root->CreateStorage(u"Geometry", 0x1011, 0, 0, &storage), S_OK);
        for (const auto& [name, bytes] : geometry) {
            IStream* part = nullptr;
            EXPECT_EQ(storage->CreateStream(name.c_str(), 0x1011, 0, 0, &part), S_OK);
            EXPECT_EQ(part->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
            part->Release();
        }
        storage->Release();
        // With commit false the result stays S_OK although the target was never replaced; the
        // caller has to look at the file to see the difference.
        result = commit ? root->Commit(STGC_DEFAULT) : S_OK;
        // Released after the commit in either case. For an uncommitted root this is the point
        // after which no temporary may remain in the folder.
        root->Release();
        return result;
    }

    fs::path folder_;
};

// Reads from the current position until a read comes back short. Text of 15 bytes takes one read;
// 70000 bytes take 70 full reads and a 71st of zero bytes, because a full chunk cannot tell
// whether more follows. The stream is left at its end.
std::string ReadAll(IStream* stream) {
    std::string bytes;
    char chunk[1000];
    ULONG read = 0;
    do {
        EXPECT_EQ(stream->Read(chunk, sizeof chunk, &read), S_OK);
        // Only the count that was read is appended; the rest of the chunk still holds bytes of the
        // previous round.
        bytes.append(chunk, read);
    } while (read == sizeof chunk);
    return bytes;
}

TEST_F(StructuredStorageTest, WrittenElementsReadBackWithNamesTypesAndSizes) {
    const fs::path path = folder_ / "a.qzdoc";
    const std::string big(70000, 'g');  // beyond the small-block limit, so stored in big blocks
    ASSERT_EQ(WriteFile(path, "header and text", {{u"12", "small"}, {u"345", big}}), S_OK);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a.qzdoc"});

    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(Wide(path.string()).c_str(), nullptr, 0x10, nullptr, 0, &root), S_OK);
    IStream* xml = nullptr;
    ASSERT_EQ(root->OpenStream(u"XML", nullptr, 0x10, 0, &xml), S_OK);
    STATSTG stat;
    ASSERT_EQ(xml->Stat(&stat, STATFLAG_NONAME), S_OK);
    // "header and text" is 6 + 1 + 3 + 1 + 4 = 15 bytes, stored without a terminator.
    EXPECT_EQ(stat.cbSize, 15u);
    // STATFLAG_NONAME asks for no name, so there is no string for the caller to free here, unlike
    // in the enumeration below.
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(ReadAll(xml), "header and text");
    // A seek back to the start reads the text again.
    std::uint64_t position = 99;
    EXPECT_EQ(xml->Seek(0, STREAM_SEEK_SET, &position), S_OK);
    // The variable started at 99, so zero shows that Seek stored the new position and did not just
    // leave the argument alone.
    EXPECT_EQ(position, 0u);
    char five[5];
    ULONG read = 0;
    EXPECT_EQ(xml->Read(five, 5, &read), S_OK);
    EXPECT_EQ(std::string(five, read), "heade");
    xml->Release();

    IStorage* geometry = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Geometry", nullptr, 0x10, nullptr, 0, &geometry), S_OK);
    IEnumSTATSTG* list = nullptr;
    ASSERT_EQ(geometry->EnumElements(0, nullptr, 0, &list), S_OK);
    IMalloc* allocator = nullptr;
    // The names that Next hands out belong to the caller and come from the task allocator, so that
    // same allocator has to free them.
    ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &allocator), S_OK);
    std::vector<std::pair<std::u16string, std::uint64_t>> seen;
    STATSTG element;
    while (list->Next(1, &element, nullptr) == S_OK) {
        EXPECT_EQ(element.type, STGTY_STREAM);
        // The name is copied into the list before the next line but one frees it.
        seen.emplace_back(element.pwcsName, element.cbSize);
        allocator->Free(element.pwcsName);
    }
    list->Release();
    allocator->Release();
    // Compares the order of the listing too: "12" has to come before "345". The size 5 is that of
    // "small".
    EXPECT_EQ(seen, (std::vector<std::pair<std::u16string, std::uint64_t>>{{u"12", 5},
                                                                           {u"345", big.size()}}));

    IStream* part = nullptr;
    ASSERT_EQ(geometry->OpenStream(u"345", nullptr, 0x10, 0, &part), S_OK);
    EXPECT_EQ(ReadAll(part), big);
    // Past the end a read delivers nothing and still succeeds.
    EXPECT_EQ(part->Read(five, 5, &read), S_OK);
    EXPECT_EQ(read, 0u);
    part->Release();
    geometry->Release();
    root->Release();
}

TEST_F(StructuredStorageTest, LookupsAreByExactNameAndKind) {
    const fs::path path = folder_ / "b.qzdoc";
    ASSERT_EQ(WriteFile(path, "x", {}), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(Wide(path.string()).c_str(), nullptr, 0x10, nullptr, 0, &root), S_OK);
    IStream* stream = nullptr;
    IStorage* storage = nullptr;
    // Differs from the stored "XML" only in case, and that is enough to miss it.
    EXPECT_EQ(root->OpenStream(u"xml", nullptr, 0x10, 0, &stream), STG_E_FILENOTFOUND);
    // The name exists but belongs to a storage; the next line tries the reverse, a stream opened
    // as a storage.
    EXPECT_EQ(root->OpenStream(u"Geometry", nullptr, 0x10, 0, &stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStorage(u"XML", nullptr, 0x10, nullptr, 0, &storage), STG_E_FILENOTFOUND);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(storage, nullptr);
    // An empty storage lists nothing.
    ASSERT_EQ(root->OpenStorage(u"Geometry", nullptr, 0x10, nullptr, 0, &storage), S_OK);
    IEnumSTATSTG* list = nullptr;
    ASSERT_EQ(storage->EnumElements(0, nullptr, 0, &list), S_OK);
    STATSTG element;
    ULONG fetched = 7;
    EXPECT_EQ(list->Next(1, &element, &fetched), S_FALSE);
    // Started at 7, so zero shows that Next writes the count even when it delivers nothing.
    EXPECT_EQ(fetched, 0u);
    list->Release();
    storage->Release();
    // Writing into a file opened for reading is refused.
    EXPECT_EQ(root->CreateStream(u"new", 0x1011, 0, 0, &stream), STG_E_ACCESSDENIED);
    root->Release();
}

TEST_F(StructuredStorageTest, UncommittedRootLeavesTheOldFileAndNoTemporary) {
    const fs::path path = folder_ / "keep.qzdoc";
    ASSERT_EQ(WriteFile(path, "old", {}), S_OK);
    // 0640 differs from the 0644 that the common umask of 022 gives a new file, so the check at
    // the end can tell a kept mode from a fresh one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string before = FileBytes(path);
    // S_OK here only means that the writing went well: WriteFile was told to release the root
    // without committing.
    ASSERT_EQ(WriteFile(path, "new text", {{u"1", "body"}}, false), S_OK);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.qzdoc"});
    // A committed write replaces the file and keeps its mode.
    ASSERT_EQ(WriteFile(path, "new text", {{u"1", "body"}}), S_OK);
    EXPECT_NE(FileBytes(path), before);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file-type bits, which st_mode carries beside the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.qzdoc"});
}

TEST_F(StructuredStorageTest, CommitWithAChildStillOpenIsRefused) {
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(Wide((folder_ / "c.qzdoc").string()).c_str(), 0x1011, 0, &root),
              S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(root->CreateStream(u"XML", 0x1011, 0, 0, &stream), S_OK);
    IStream* twin = nullptr;
    // The name is taken as soon as the first stream is created, even while it is still open and
    // nothing is committed.
    EXPECT_EQ(root->CreateStream(u"XML", 0x1011, 0, 0, &twin), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(twin, nullptr);
    // The refusal does not use up the root: once the child is released the same root commits
    // normally.
    EXPECT_EQ(root->Commit(STGC_DEFAULT), STG_E_ACCESSDENIED);
    stream->Release();
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    EXPECT_TRUE(fs::exists(folder_ / "c.qzdoc"));
}

// Goes from the highest byte down, so the bytes A0 86 01 00 give 0x000186A0 = 100000. The index is
// unsigned, hence the test before the decrement. The cast keeps bytes from 0x80 up from being
// sign-extended, and at() throws when the word does not lie wholly inside the string.
std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// The inverse of Le32At: 100000 is stored as A0 86 01 00. It overwrites existing bytes and never
// lengthens the string; at() throws past the end.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// Where the fields of a 512-byte-sector compound file lie: entry `index` of the directory (its
// first sector), and the allocation-table word of the directory's first sector.
struct CompoundLayout {
    // Sector n starts at 512 + n * 512 because the header fills the first 512 bytes: sector 1 is
    // at 1024. The table word is looked up in the first allocation-table sector, which holds 512 /
    // 4 = 128 words, so it is right only while the directory starts in a sector below 128.
    explicit CompoundLayout(const std::string& file)
        : directory(512 + std::size_t{Le32At(file, 0x30)} * 512),
          directoryNext(512 + std::size_t{Le32At(file, 0x4C)} * 512 + Le32At(file, 0x30) * 4) {}
    // Entries take 128 bytes, four to a sector. An index above 3 is found only if the directory's
    // next sector directly follows its first.
    std::size_t Entry(std::uint32_t index, std::size_t field) const {
        return directory + index * 128 + field;
    }
    // Both members are byte offsets into the file, not sector numbers.
    std::size_t directory;
    std::size_t directoryNext;
};

// Byte offsets within a directory entry of its links to other entries; the links hold entry
// indexes.
constexpr std::size_t kLeft = 0x44, kRight = 0x48, kChild = 0x4C;

// A directory whose links loop, leave the directory or meet again is refused as a damaged file
// before libgsf reads it (libgsf leaks what it had read of such a tree); a written file opens.
TEST_F(StructuredStorageTest, DamagedDirectoriesAreRefused) {
    // Root, "XML", "Geometry" and two streams make five entries, one more than a directory sector
    // holds, so the directory has a chain to follow.
    ASSERT_EQ(WriteFile(folder_ / "sound.qzdoc", "<doc/>", {{u"b1", "x"}, {u"b2", "y"}}), S_OK);
    const std::string sound = FileBytes(folder_ / "sound.qzdoc");
    ASSERT_GE(sound.size(), 2048u);
    const CompoundLayout layout(sound);
    const std::uint32_t rootChild = Le32At(sound, layout.Entry(0, kChild));
    // All ones means no link. If the root had no child, the cases below that damage the child's
    // entry would write far outside the file.
    ASSERT_NE(rootChild, 0xFFFFFFFFu);
    struct Case {
        std::string name;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"root its own child",
         [&](std::string& f) {
             PutLe32(f, layout.Entry(0, kChild), 0);
         }},
        {"child its own sibling",
         [&](std::string& f) {
             PutLe32(f, layout.Entry(rootChild, kLeft), rootChild);
         }},
        {"sibling back to the root",
         [&](std::string& f) {
             PutLe32(f, layout.Entry(rootChild, kRight), 0);
         }},
        {"link past the directory",
         [&](std::string& f) {
             // The directory has only a handful of entries, so index 4000 names none of them.
             PutLe32(f, layout.Entry(rootChild, kLeft), 4000);
         }},
        {"directory chain loops",
         [&](std::string& f) {
             // The table word of the directory's first sector is set to that sector's own number,
             // so following the chain never gets any further.
             PutLe32(f, layout.directoryNext, Le32At(f, 0x30));
         }},
        {"directory chain leaves the file",
         [&](std::string& f) {
             // Sector 100000 would begin some 51 MB into a file of a few kilobytes.
             PutLe32(f, layout.directoryNext, 100000);
         }},
        {"directory starts past the file",
         [&](std::string& f) {
             PutLe32(f, 0x30, 100000);
         }},
        {"directory sector truncated",
         [&](std::string& f) {
             // Cuts the file within the root's own 128-byte entry.
             f.resize(layout.directory + 100);
         }},
        {"allocation tables outnumber the sectors",
         [&](std::string& f) {
             PutLe32(f, 0x2C, 100000);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh copy for each case, so that damages do not add up and each refusal has a single
        // cause.
        std::string damaged = sound;
        test.damage(damaged);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened below.
        std::ofstream(folder_ / "damaged.qzdoc", std::ios::binary | std::ios::trunc) << damaged;
        // A marker that is never dereferenced: the check for null afterwards shows that a refused
        // open clears the caller's pointer.
        IStorage* root = reinterpret_cast<IStorage*>(1);
        EXPECT_EQ(StgOpenStorage(Wide((folder_ / "damaged.qzdoc").string()).c_str(), nullptr, 0x10,
                                 nullptr, 0, &root),
                  STG_E_INVALIDHEADER);
        EXPECT_EQ(root, nullptr);
    }
    // The undamaged bytes still open, so the refusals above come from the damage and not from the
    // way the test writes its files.
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(Wide((folder_ / "sound.qzdoc").string()).c_str(), nullptr, 0x10,
                             nullptr, 0, &root),
              S_OK);
    root->Release();
}

// A file of more than 109 allocation-table sectors lists the rest in extension sectors: it
// opens whole, and an extension chain that leaves the file is refused.
TEST_F(StructuredStorageTest, LargeFileReadsItsTableExtension) {
    // 8 MiB fill 16384 sectors of 512 bytes. At 128 words to a table sector that needs 128 table
    // sectors, above the 109 that the header can list.
    const std::string payload(8 << 20, 'g');
    ASSERT_EQ(WriteFile(folder_ / "large.qzdoc", "<doc/>", {{u"big", payload}}), S_OK);
    std::string file = FileBytes(folder_ / "large.qzdoc");
    // Makes sure that the file really needs the extension; otherwise the rest of the test would
    // prove nothing.
    ASSERT_GT(Le32At(file, 0x2C), 109u);
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(Wide((folder_ / "large.qzdoc").string()).c_str(), nullptr, 0x10,
                             nullptr, 0, &root),
              S_OK);
    IStorage* geometry = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Geometry", nullptr, 0x10, nullptr, 0, &geometry), S_OK);
    IStream* big = nullptr;
    ASSERT_EQ(geometry->OpenStream(u"big", nullptr, 0x10, 0, &big), S_OK);
    EXPECT_EQ(ReadAll(big), payload);
    big->Release();
    geometry->Release();
    root->Release();

    // The header word at 0x44 names the first extension sector; the new value points far beyond
    // the end of the file.
    PutLe32(file, 0x44, 0x7FFFFFFF);
    std::ofstream(folder_ / "large.qzdoc", std::ios::binary | std::ios::trunc) << file;
    root = reinterpret_cast<IStorage*>(1);
    EXPECT_EQ(StgOpenStorage(Wide((folder_ / "large.qzdoc").string()).c_str(), nullptr, 0x10,
                             nullptr, 0, &root),
              STG_E_INVALIDHEADER);
    EXPECT_EQ(root, nullptr);
}

// A file the document-file fuzz target found: its root entry names itself as its child.
TEST_F(StructuredStorageTest, RootThatIsItsOwnChildIsRefused) {
    IStorage* root = reinterpret_cast<IStorage*>(1);
    EXPECT_EQ(
        StgOpenStorage(Wide(VARNHOLT_TEST_DATA_DIR "/win32/directory-root-own-child.qzdoc").c_str(),
                       nullptr, 0x10, nullptr, 0, &root),
        STG_E_INVALIDHEADER);
    EXPECT_EQ(root, nullptr);
}

TEST_F(StructuredStorageTest, RefusedOpensAndCreates) {
    std::ofstream(folder_ / "text.qzdoc") << "not a compound file at all, just some text";
    std::ofstream(folder_ / "empty.qzdoc");
    // A plain open of a FIFO for reading waits for a writer, so this case would hang if the layer
    // did not refuse it first.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        HRESULT expected;
    };
    // The last case, an empty name, joins to the folder's own path and so tries to open a
    // directory.
    const Case cases[] = {{"missing.qzdoc", STG_E_FILENOTFOUND},
                          {"text.qzdoc", STG_E_INVALIDHEADER},
                          {"empty.qzdoc", STG_E_INVALIDHEADER},
                          {"fifo", STG_E_ACCESSDENIED},
                          {"", STG_E_ACCESSDENIED}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        IStorage* root = reinterpret_cast<IStorage*>(1);
        EXPECT_EQ(StgOpenStorage(Wide((folder_ / test.name).string()).c_str(), nullptr, 0x10,
                                 nullptr, 0, &root),
                  test.expected);
        EXPECT_EQ(root, nullptr);
    }
    IStorage* root = nullptr;
    // The folder "no" was never created: a missing parent is reported differently from a missing
    // file.
    EXPECT_EQ(
        StgCreateDocfile(Wide((folder_ / "no" / "x.qzdoc").string()).c_str(), 0x1011, 0, &root),
        STG_E_PATHNOTFOUND);
    EXPECT_EQ(StgCreateDocfile(u"", 0x1011, 0, &root), STG_E_INVALIDNAME);
    EXPECT_EQ(StgOpenStorage(u"", nullptr, 0x10, nullptr, 0, &root), STG_E_INVALIDNAME);
    EXPECT_EQ(root, nullptr);
}

}  // namespace
