// Part files through a small stdio frustrum: bodies, attributes, order, assemblies and
// instances come back in both formats; a truncated or altered file is refused and adds nothing.
#include "PKHelpers.h"
#include "support/Failures.h"
#include "support/Golden.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include "EntityTable.h"
#include "support/TempDirectory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace vt;

namespace {

// Open files by stream number. The callbacks are plain functions that receive nothing but that
// number, so the table has to be global. An entry lives from a successful open until Close.
std::map<int, FILE*> g_files;
// Counts up over the whole process and isn't reset, so a stream number kept after its Close can't
// come to mean another file.
int g_nextStream = 1;
// Written by OpenWrite and looked for by OpenRead. The tests also use it to find where the layer's
// own data begins in a file.
const char* kHeaderEnd = "**END_OF_HEADER*****\n";

// The name comes with a length and is cut by it, without relying on a terminator. The file ending
// is added here from the format, which is why the tests transmit with a bare key but receive with
// key and ending.
void OpenWrite(const int*, const int* format, const char* name, const int* length, const char*,
               const int*, int* stream, int* ifail) {
    std::string path(name, *length);
    path += *format == PK_format_binary ? ".x_b" : ".x_t";
    // Binary mode keeps the bytes as the layer wrote them, without line end translation, which
    // matters for the binary form and for byte comparisons.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *ifail = PK_ifail_other;
        return;
    }
    std::fputs("**A header line the reader skips\n", file);
    std::fputs(kHeaderEnd, file);
    *stream = g_nextStream++;
    g_files[*stream] = file;
    *ifail = 0;
}

// Takes the name as it is, ending included, and adds nothing to it. On success the file stands at
// the first byte that the layer is to see.
void OpenRead(const int*, const int*, const char* name, const int* length, const int* skip,
              int* stream, int* ifail) {
    FILE* file = std::fopen(std::string(name, *length).c_str(), "rb");
    if (!file) {
        *ifail = PK_ifail_not_found;
        return;
    }
    char line[300];
    // When asked to skip, reads lines until the end marker has been consumed. If there is no
    // marker the loop stops at the end of the file, and the first ReadChunk then reports end of
    // file.
    if (*skip == 1)
        while (std::fgets(line, sizeof line, file) &&
               std::strncmp(line, "**END_OF_HEADER", 15) != 0) {
        }
    *stream = g_nextStream++;
    g_files[*stream] = file;
    *ifail = 0;
}

// Looks the stream up with at(), so closing an unknown or already closed stream throws and doesn't
// pass unnoticed.
void Close(const int*, const int* stream, const int*, int* ifail) {
    std::fclose(g_files.at(*stream));
    g_files.erase(*stream);
    *ifail = 0;
}

// May deliver fewer bytes than asked for, with the true number in actual. End of file is reported
// only when nothing was read, so the last partial chunk still arrives as a success.
void ReadChunk(const int*, const int* stream, const int* max, char* buffer, int* actual,
               int* ifail) {
    size_t n = std::fread(buffer, 1, static_cast<size_t>(*max), g_files.at(*stream));
    *actual = static_cast<int>(n);
    *ifail = n == 0 ? PK_ifail_end_of_file : 0;
}

// A short write counts as a failure, so a full disk can't leave a cut file that is reported as
// written.
void WriteChunk(const int*, const int* stream, const int* count, const char* buffer, int* ifail) {
    *ifail =
        std::fwrite(buffer, 1, static_cast<size_t>(*count), g_files.at(*stream)) == size_t(*count)
            ? 0
            : PK_ifail_write;
}

class PartFileTest : public LayerSessionTest {
protected:
    // Registers the five callbacks before the base fixture sets itself up, so they are in place
    // for whatever that does. If registering fails, the ASSERT returns and the base set-up is not
    // run.
    void SetUp() override {
        PK_SESSION_frustrum_t frustrum;
        frustrum.ffopwr = OpenWrite;
        frustrum.ffoprd = OpenRead;
        frustrum.ffclos = Close;
        frustrum.ffread = ReadChunk;
        frustrum.ffwrit = WriteChunk;
        ASSERT_EQ(PK_SESSION_register_frustrum(&frustrum), PK_ERROR_no_errors);
        LayerSessionTest::SetUp();
    }
    // gtest makes a new fixture object for each test, so each test writes into a folder of its
    // own.
    vt::TempDirectory folder;
};

// One row for each file form. The ending must agree with the one OpenWrite appends, because the
// tests build the path to read from it.
struct FormatCase {
    const char* name;
    int format;
    const char* ending;
};
const FormatCase kFormats[] = {{"text", PK_transmit_format_text_c, ".x_t"},
                               {"binary", PK_transmit_format_binary_c, ".x_b"}};

// Builds one model that holds everything a part file has to carry, then writes and reads it once
// in each format. The original stays in the session throughout, so each received entity can be
// compared with its source.
TEST_F(PartFileTest, BodiesAttributesOrderAndAssembliesRoundTrip) {
    PK_ATTDEF_t id = IntAttdef("FaceId");
    PK_ATTDEF_t name = 0;
    PK_ATTDEF_find("SDL/TYSA_NAME", &name);
    PK_BODY_t block = MakeBlock(4, 4, 2);
    // The cylinder is 4 high against the block's 2 and starts lower down, so that it cuts right
    // through and leaves no thin skin where end faces would coincide.
    PK_BODY_t tool = MakeCylinder(1, 4, Basis(0, 0, -1));
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    // The result keeps the tag of the target, so block goes on being used below and the returned
    // array can be freed at once.
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    PK_BODY_t sphere = 0;
    PK_AXIS2_sf_t basis = Basis(10, 0, 0);
    ASSERT_EQ(PK_BODY_create_solid_sphere(1.5, &basis, &sphere), PK_ERROR_no_errors);
    Tags faces = AskList(PK_BODY_ask_faces, block);
    for (size_t i = 0; i < faces.size(); ++i) {
        SetInt(faces[i], id, 500 + int(i));
        SetInt(faces[i], id, 600 + int(i));  // a second attribute of the same definition
    }
    PK_ATTRIB_t label = 0;
    PK_ATTRIB_create_empty(block, name, &label);
    // Text beyond ASCII together with a line break: a text form that ended strings at a newline or
    // counted characters in place of bytes would break on it.
    PK_ATTRIB_set_string(label, 0, "零件 part\nwith a newline");
    PK_ASSEMBLY_t assembly = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&assembly), PK_ERROR_no_errors);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 7));
    PK_TRANSF_t transf = 0;
    {
        // CreateTransformEntity is the layer's inner function and not a PK call, so the test takes
        // the API lock itself. The braces release it before the PK calls that follow.
        std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
        transf = qzmodel::CreateTransformEntity(shift);
    }
    PK_INSTANCE_sf_t sf;
    sf.assembly = assembly;
    sf.part = sphere;
    sf.transf = transf;
    PK_INSTANCE_t instance = 0;
    ASSERT_EQ(PK_INSTANCE_create(&sf, &instance), PK_ERROR_no_errors);

    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        std::string key = (folder / c.name).string();
        PK_PART_transmit_o_t transmit;
        transmit.transmit_format = c.format;
        transmit.transmit_flag = PK_LOGICAL_false;
        // The sphere isn't listed. It must travel along because the assembly has an instance of
        // it.
        PK_PART_t parts[] = {block, assembly};
        ASSERT_EQ(PK_PART_transmit(2, parts, key.c_str(), &transmit), PK_ERROR_no_errors);

        PK_PART_receive_o_t receive;
        receive.transmit_format = c.format;
        PK_PART_t* received = nullptr;
        int count = 0;
        ASSERT_EQ(PK_PART_receive((key + c.ending).c_str(), &receive, &count, &received),
                  PK_ERROR_no_errors);
        Tags back = TakeArray(count, received);
        // Two parts come back, as were named in the transmit. The sphere is reached only through
        // the assembly's instance, further down.
        ASSERT_EQ(back.size(), 2u);
        PK_BODY_t block2 = back[0];
        // instance is the last tag made before the loop, so a larger one proves that the received
        // body is a new entity and not the one still in the session.
        EXPECT_GT(block2, instance) << "new tags";
        Tags faces2 = AskList(PK_BODY_ask_faces, block2);
        ASSERT_EQ(faces2.size(), faces.size());
        // Faces are paired by index alone, so this checks that their order survives as well. Face
        // i must carry 500 + i and then 600 + i, the order in which the attributes were made, and
        // have the area of the original face i.
        for (size_t i = 0; i < faces.size(); ++i) {
            int values = 0;
            PK_ATTRIB_t* attribs = nullptr;
            PK_ENTITY_ask_attribs(faces2[i], id, &values, &attribs);
            Tags both = TakeArray(values, attribs);
            ASSERT_EQ(both.size(), 2u);
            int first = 0, second = 0;
            PK_ATTRIB_ask_nth_int(both[0], 0, 0, &first);
            PK_ATTRIB_ask_nth_int(both[1], 0, 0, &second);
            EXPECT_EQ(first, 500 + int(i));
            EXPECT_EQ(second, 600 + int(i));
            EXPECT_NEAR(Amount(faces2[i]), Amount(faces[i]), 1e-9);
        }
        EXPECT_EQ(AskList(PK_BODY_ask_edges, block2).size(),
                  AskList(PK_BODY_ask_edges, block).size());
        EXPECT_NEAR(Amount(block2), Amount(block), 1e-9);
        PK_ATTRIB_t label2 = 0;
        PK_ENTITY_ask_first_attrib(block2, name, &label2);
        // The string is handed over in kernel memory and has to be freed by the caller, as is done
        // after the comparison.
        char* text = nullptr;
        ASSERT_EQ(PK_ATTRIB_ask_string(label2, 0, &text), PK_ERROR_no_errors);
        EXPECT_STREQ(text, "零件 part\nwith a newline");
        PK_MEMORY_free(text);

        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(back[1], &cls);
        ASSERT_EQ(cls, PK_CLASS_assembly);
        Tags instances = AskList(PK_ASSEMBLY_ask_instances, back[1]);
        ASSERT_EQ(instances.size(), 1u);
        PK_INSTANCE_sf_t asked;
        ASSERT_EQ(PK_INSTANCE_ask(instances[0], &asked), PK_ERROR_no_errors);
        EXPECT_EQ(asked.assembly, back[1]);
        // The instance must refer to the received copy of the sphere. Pointing at the original
        // would look right in this session but fail in one that holds only the file.
        EXPECT_NE(asked.part, sphere);
        // The volume of a sphere of radius 1.5: 4/3 * pi * 3.375, about 14.137.
        EXPECT_NEAR(Amount(asked.part), 4.0 / 3.0 * M_PI * 1.5 * 1.5 * 1.5, 1e-6);
        std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
        EXPECT_NEAR(qzmodel::TransformOf(asked.transf).TranslationPart().Z(), 7.0, 1e-12);
    }
}

// Writes a good file in each format, damages copies of it in several ways and expects the same
// refusal for each, with the partition as it was before the call.
TEST_F(PartFileTest, DamagedFilesAreRefusedAndAddNothing) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    SetInt(block, IntAttdef("Id"), 1);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        std::string key = (folder / c.name).string();
        PK_PART_transmit_o_t transmit;
        transmit.transmit_format = c.format;
        ASSERT_EQ(PK_PART_transmit(1, &block, key.c_str(), &transmit), PK_ERROR_no_errors);
        std::string path = key + c.ending;
        std::string whole = vt::TempDirectory::readFile(path);
        struct Damage {
            const char* name;
            std::string content;
        } damages[] = {
            {"truncated", whole.substr(0, whole.size() / 2)},
            {"cut at the end", whole.substr(0, whole.size() - 3)},
            {"altered magic",
             [&] {
                 std::string s = whole;
                 // Changes the second letter and leaves the length alone, so that only the
                 // comparison of the magic can object to this byte's place in the file.
                 s[s.find("VARNHOLT") + 1] = 'X';
                 return s;
             }()},
            {"header only", whole.substr(0, whole.find(kHeaderEnd) + std::strlen(kHeaderEnd))},
        };
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.name);
            // Overwrites the same file for each kind of damage. The ending is kept so that the
            // receive goes through the usual path for its format.
            folder.writeFile(std::string("damaged") + c.ending, damage.content);
            PK_PART_receive_o_t receive;
            receive.transmit_format = c.format;
            int count = -1;
            PK_PART_t* parts = nullptr;
            std::string damaged = (folder / (std::string("damaged") + c.ending)).string();
            // The code must be the one for a corrupt file and no other, because callers tell
            // damaged data from an unreadable path by it.
            EXPECT_PARTITION_UNCHANGED(
                partition_, EXPECT_EQ(PK_PART_receive(damaged.c_str(), &receive, &count, &parts),
                                      PK_ERROR_corrupt_file));
        }
    }
    PK_PART_receive_o_t receive;
    const std::string missing = (folder / "missing.x_t").string();
    // Here OpenRead reports that the file wasn't found, and the layer turns that into a file
    // access error. The outputs may be null, as the call fails before it has anything to write to
    // them.
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_PART_receive(missing.c_str(), &receive, nullptr, nullptr),
                              PK_ERROR_file_access));
}

// The text part file of the shared block minus cylinder with attributes of each field type, as
// this layer writes it; the file's tags are those of a fresh test process.
class PartFileGoldenTest : public PartFileTest {
protected:
    // Makes the body with a string, a real and an integer attribute and returns the file's text.
    // The calls must stay in this order: tags are handed out as entities are made and are written
    // to the file, so swapping two calls changes the text. EXPECT is used because the function
    // returns a value.
    std::string TextPartFile() {
        PK_BODY_t body = MakeBlockMinusCylinder();
        PK_ATTDEF_t name = 0, colour = 0;
        PK_ATTDEF_find("SDL/TYSA_NAME", &name);
        PK_ATTDEF_find("SDL/TYSA_COLOUR", &colour);
        PK_ATTRIB_t named = 0, coloured = 0;
        EXPECT_EQ(PK_ATTRIB_create_empty(body, name, &named), PK_ERROR_no_errors);
        EXPECT_EQ(PK_ATTRIB_set_string(named, 0, "Bracket"), PK_ERROR_no_errors);
        const Tags faces = AskList(PK_BODY_ask_faces, body);
        EXPECT_EQ(PK_ATTRIB_create_empty(faces.back(), colour, &coloured), PK_ERROR_no_errors);
        // A third has no finite decimal or binary form, so the golden text also fixes how many
        // digits are written for a real.
        const double rgb[] = {0.25, 0.5, 1.0 / 3.0};
        EXPECT_EQ(PK_ATTRIB_set_doubles(coloured, 0, 3, rgb), PK_ERROR_no_errors);
        SetInt(faces.front(), IntAttdef("FaceId"), 7);
        const std::string key = (folder / "golden").string();
        // The options are left at their defaults, which write the text form, as the .x_t ending
        // read below shows.
        PK_PART_transmit_o_t text;
        EXPECT_EQ(PK_PART_transmit(1, &body, key.c_str(), &text), PK_ERROR_no_errors);
        return vt::TempDirectory::readFile(key + ".x_t");
    }
};

TEST_F(PartFileGoldenTest, TextFormOfBlockMinusCylinderMatchesGolden) {
    vt::ExpectMatchesGolden("QzModel/block_minus_cylinder.x_t", TextPartFile());
}

// Whatever byte of the form changes (its magic, a length, a tag, a digit of a coordinate, a
// line end), the comparison with the golden file fails.
TEST_F(PartFileGoldenTest, AOneByteChangeOfTheTextFormFailsTheComparison) {
    // In accepting mode the comparison stores what it is given, so running on would replace the
    // golden file with a damaged text.
    if (vt::AcceptingGolden())
        GTEST_SKIP() << "accepting would write the changed text as the golden file";
    const std::string text = TextPartFile();
    // Start of the Open CASCADE shape data inside the part file. Later searches begin here so that
    // they find a coordinate or line end of the geometry and not one in the records before it.
    const size_t shape = text.find("CASCADE Topology");
    ASSERT_NE(shape, std::string::npos);
    const struct {
        const char* name;
        size_t at;
    } changes[] = {
        {"magic", text.find("VARNHOLT") + 2},
        {"first length", text.find("VARNHOLT") - 2},
        {"a digit of a line's coordinate", text.find("-5", text.find("\nCurves ", shape)) + 1},
        {"a line end", text.find('\n', shape)},
        {"the checksum", text.size() - 2},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_LT(change.at, text.size());
        std::string changed = text;
        // Puts in a 1, or a 2 where a 1 already stands, so the byte is sure to change while the
        // length of the text stays the same.
        changed[change.at] = changed[change.at] == '1' ? '2' : '1';
        // Collects the failures raised inside the lambda, so that the expected mismatch doesn't
        // fail this test. Exactly one message must come out, and it must name the line of the
        // first difference.
        const std::vector<std::string> failures = vt::FailureMessagesOf(
            [&] { vt::ExpectMatchesGolden("QzModel/block_minus_cylinder.x_t", changed); });
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("first difference at line"), std::string::npos) << failures[0];
    }
}

// Files written before the checksum went word-wise (the golden block minus cylinder as it
// was): both forms still read whole, and damage to them is still caught.
TEST_F(PartFileTest, FilesOfTheEarlierFormatStillRead) {
    // A block of volume 1000 less a hole of 40 * pi, about 874.34 in all.
    const double volume = 1000 - 40 * std::acos(-1.0);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string earlier = std::string(VARNHOLT_TEST_DATA_DIR) +
                                    "/QzModel/earlier_format/block_minus_cylinder" + c.ending;
        PK_PART_receive_o_t receive;
        receive.transmit_format = c.format;
        int n = 0;
        PK_PART_t* parts = nullptr;
        ASSERT_EQ(PK_PART_receive(earlier.c_str(), &receive, &n, &parts), PK_ERROR_no_errors);
        Tags back = TakeArray(n, parts);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_TRUE(vt::IsValidBody(back[0]));
        EXPECT_NEAR(Amount(back[0]), volume, 1e-6);
        const Tags faces = AskList(PK_BODY_ask_faces, back[0]);
        // Six faces of the block and the wall of the hole.
        ASSERT_EQ(faces.size(), 7u);
        PK_ATTDEF_t faceId = 0;
        // This test doesn't make the definition itself, so on the first pass the receive has to
        // bring it in along with the attribute. The value 7 sits on the first face, where
        // TextPartFile puts it.
        ASSERT_EQ(PK_ATTDEF_find("FaceId", &faceId), PK_ERROR_no_errors);
        EXPECT_EQ(FirstInt(faces.front(), faceId), 7);

        std::string damaged = vt::TempDirectory::readFile(earlier);
        // Flips one bit of the middle byte. The file keeps its length, so a check of the size
        // alone wouldn't notice.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
        const std::string path =
            folder.writeFile(std::string("damaged") + c.ending, damaged).string();
        PK_PARTITION_t partition = 0;
        PK_SESSION_ask_curr_partition(&partition);
        EXPECT_PARTITION_UNCHANGED(partition, {
            EXPECT_EQ(PK_PART_receive(path.c_str(), &receive, &n, &parts), PK_ERROR_corrupt_file);
        });
    }
}

// Uses no fixture, because PartFileTest would register the callbacks. The session is therefore
// started and stopped by hand, and PK_PART_transmit has to add the ending itself.
TEST(PartFileWithoutCallbacks, TheLayerWritesAndReadsTheFileItself) {
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    vt::TempDirectory folder;
    PK_BODY_t block = MakeBlock(1, 2, 3);
    std::string key = (folder / "direct").string();
    PK_PART_transmit_o_t transmit;
    ASSERT_EQ(PK_PART_transmit(1, &block, key.c_str(), &transmit), PK_ERROR_no_errors);
    PK_PART_receive_o_t receive;
    int n = 0;
    PK_PART_t* parts = nullptr;
    ASSERT_EQ(PK_PART_receive((key + ".x_t").c_str(), &receive, &n, &parts), PK_ERROR_no_errors);
    Tags back = TakeArray(n, parts);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(Amount(back[0]), 6.0, 1e-9);
    // The folder in the path doesn't exist, so the layer's own open fails and must give the same
    // error code as a failure reported by a callback.
    EXPECT_EQ(
        PK_PART_transmit(1, &block, (folder / "no-such-folder" / "x").string().c_str(), &transmit),
        PK_ERROR_file_access);
    PK_SESSION_stop();
}

// Flipped bytes anywhere in the record section: the receive succeeds or refuses cleanly,
// and a refusal adds nothing.
TEST_F(PartFileTest, FlippedBytesGiveACleanAnswer) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    SetInt(AskList(PK_BODY_ask_faces, block)[0], IntAttdef("Id"), 1);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        std::string key = (folder / c.name).string();
        PK_PART_transmit_o_t transmit;
        transmit.transmit_format = c.format;
        ASSERT_EQ(PK_PART_transmit(1, &block, key.c_str(), &transmit), PK_ERROR_no_errors);
        std::string whole = vt::TempDirectory::readFile(key + c.ending);
        // Damage begins after the header, since OpenRead skips the lines before it and the layer
        // never sees them.
        size_t start = whole.find(kHeaderEnd) + std::strlen(kHeaderEnd);
        PK_PARTITION_t partition = 0;
        PK_SESSION_ask_curr_partition(&partition);
        for (int i = 0; i < 60; ++i) {
            std::string damaged = whole;
            // Steps through the data by a large prime and wraps around, which scatters the 60
            // places over the file yet gives the same ones in each run. With 5000 bytes of data, i
            // = 1 hits offset 2919 and i = 2 hits 838.
            size_t at = start + (size_t(i) * 7919) % (whole.size() - start);
            // The flipped bit moves with i from the lowest to the highest and starts again after
            // eight.
            damaged[at] = char(damaged[at] ^ (1 << (i % 8)));
            std::string path =
                folder.writeFile(std::string("flipped") + c.ending, damaged).string();
            PK_PART_receive_o_t receive;
            receive.transmit_format = c.format;
            int count = 0, before = 0, after = 0;
            PK_PART_t* parts = nullptr;
            // With a null array only the count is asked for. It is taken anew in each round,
            // because a receive that succeeds leaves its body in the partition.
            PK_PARTITION_ask_bodies(partition, &before, nullptr);
            PK_ERROR_code_t code = PK_PART_receive(path.c_str(), &receive, &count, &parts);
            PK_PARTITION_ask_bodies(partition, &after, nullptr);
            EXPECT_TRUE(code == PK_ERROR_no_errors || code == PK_ERROR_corrupt_file)
                << "byte " << at << " code " << code;
            if (code == PK_ERROR_no_errors) {
                // A success must add just as many bodies as it reports. The returned array belongs
                // to the caller and is freed only in this branch.
                EXPECT_EQ(after, before + count);
                PK_MEMORY_free(parts);
            } else {
                EXPECT_EQ(after, before);
            }
        }
    }
}

}  // namespace

namespace {

// Keeps the order of the entities, so comparing two results checks the order as well as the
// values. A failed ask marks the test as failed and leaves a 0 in that place.
std::vector<int> Identifiers(const Tags& entities) {
    std::vector<int> identifiers;
    for (PK_ENTITY_t entity : entities) {
        int identifier = 0;
        EXPECT_EQ(PK_ENTITY_ask_identifier(entity, &identifier), PK_ERROR_no_errors);
        identifiers.push_back(identifier);
    }
    return identifiers;
}

// Faces, edges and vertices keep their identifiers through transmit and receive, again and again,
// while their tags are new; an entity made afterwards takes an identifier none of them has.
TEST_F(PartFileTest, IdentifiersOfTopologySurviveTransmitAndReceive) {
    PK_BODY_t block = MakeBlock(4, 4, 2);
    const Tags blockFaces = AskList(PK_BODY_ask_faces, block);
    const std::vector<int> faces = Identifiers(blockFaces);
    const std::vector<int> edges = Identifiers(AskList(PK_BODY_ask_edges, block));
    const std::vector<int> vertices = Identifiers(AskList(PK_BODY_ask_vertices, block));
    EXPECT_EQ(faces, std::vector<int>(blockFaces.begin(), blockFaces.end()))
        << "before a receive, the tag is the identifier";
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        // Each round sends the body that the round before received, so the second round starts
        // from a body whose tags and identifiers already differ. Each format begins again with the
        // original block.
        PK_BODY_t body = block;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::string key = (folder / (c.name + std::to_string(round))).string();
            PK_PART_transmit_o_t transmit;
            transmit.transmit_format = c.format;
            ASSERT_EQ(PK_PART_transmit(1, &body, key.c_str(), &transmit), PK_ERROR_no_errors);
            PK_PART_receive_o_t receive;
            receive.transmit_format = c.format;
            PK_PART_t* received = nullptr;
            int count = 0;
            ASSERT_EQ(PK_PART_receive((key + c.ending).c_str(), &receive, &count, &received),
                      PK_ERROR_no_errors);
            Tags back = TakeArray(count, received);
            ASSERT_EQ(back.size(), 1u);
            body = back[0];
            const Tags newFaces = AskList(PK_BODY_ask_faces, body);
            // Guards the checks below: if the tags hadn't changed, equal identifiers would prove
            // nothing, since before a receive the two are the same number.
            EXPECT_NE(newFaces.front(), blockFaces.front());
            EXPECT_EQ(Identifiers(newFaces), faces);
            EXPECT_EQ(Identifiers(AskList(PK_BODY_ask_edges, body)), edges);
            EXPECT_EQ(Identifiers(AskList(PK_BODY_ask_vertices, body)), vertices);
        }
    }
    // This block is made after four receives. Its faces must be numbered beyond the highest vertex
    // identifier of the first block, so that new topology doesn't take a number that a received
    // entity already carries.
    const Tags later = AskList(PK_BODY_ask_faces, MakeBlock(1, 1, 1));
    for (int identifier : Identifiers(later))
        EXPECT_GT(identifier, *std::max_element(vertices.begin(), vertices.end()));
}

}  // namespace
