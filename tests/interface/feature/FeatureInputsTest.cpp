// Resolution of body and face or edge ids into the faces or edges of one body: which body the ids
// decide, what is logged for ids that name nothing or another body, a sketch given in place of
// the body, and the guard of the body made from it.
#include "interface/feature/QzFeatureInputs.h"

#include "interface/sketch/SketchRequestFixture.h"
#include "kernel/QzBodyIds.h"
#include "support/ShapeChecks.h"

#include "QzModel/PK.h"

#include <string>
#include <vector>

namespace {

// What one call of the face resolver gave back, with the lines it logged. valid starts at -1, so a
// test that expects 0 also proves that the resolver wrote its count.
struct Resolved {
    std::vector<cvFace> faces;
    cvBody body = 0;
    int valid = -1;
    bool fromSketch = false;
    std::vector<std::string> lines;
};

// Lists two blocks in the part, so that a test can name one body and pass ids that belong to the
// other.
class FeatureInputsTestBase : public vt::SketchRequestTest {
protected:
    // The base fixture goes first because the blocks are listed in the part it provides. The
    // expected log lines call first_ Body#1, so another body listed ahead of it could upset them.
    void SetUp() override {
        SketchRequestTest::SetUp();
        first_ = ListedBody([] { return vt::MakeBlock(1, 1, 1); });
        second_ = ListedBody([] { return vt::MakeBlock(2, 2, 2, vt::Basis(5, 0, 0)); });
    }

    // Returns the faces or edges in the order the kernel gives them. The log counts from one in
    // that order: faces[2] is logged as Face#3 and edges[4] as Edge#5. The kernel call sits in an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    static std::vector<cvEnt> Topology(cvBody body, bool faces) {
        cvEntArray<cvEnt> items;
        EXPECT_EQ(faces ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
                        : PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()),
                  PK_ERROR_no_errors);
        // The tags are copied into a vector, so they outlive the local array.
        return std::vector<cvEnt>(items.begin(), items.end());
    }
    // A face or edge is named by its negated tag: tag 57 becomes "-57". Bodies are named by the
    // number QzBodyIds gives them instead.
    static std::string Id(cvEnt topology) { return std::to_string(-topology); }
    static std::string BodyId(cvBody body) { return std::to_string(QzBodyIds::UUID(body)); }

    cvBody first_ = 0;
    cvBody second_ = 0;
};

class FeatureInputsTest : public FeatureInputsTestBase {
protected:
    // Runs the face resolver on the given document, which need not be the active one, and gathers
    // its results and log lines.
    Resolved Resolve(QzModelDoc* document, const std::string& body,
                     const std::vector<std::string>& ids) const {
        // These are pointers into the strings of ids, so ids has to stay alive and unchanged until
        // the resolver returns.
        std::vector<const char*> texts;
        for (const std::string& id : ids)
            texts.push_back(id.c_str());
        Resolved resolved;
        cvEntArray<cvFace> faces;
        // Made right before the call, so that lines logged while the test was being set up are not
        // collected.
        vt::LogCursor cursor;
        CheckInputBodyFaces(faces, document, body.c_str(), static_cast<int>(texts.size()),
                            texts.data(), &resolved.body, &resolved.valid, &resolved.fromSketch);
        resolved.lines = cursor.NewLines();
        // The count the resolver reports decides how many faces are read; at 0, or at an untouched
        // -1, the loop reads none.
        for (int i = 0; i < resolved.valid; ++i)
            resolved.faces.push_back(faces.Tag(i));
        return resolved;
    }
};

// The request names second_, but all three ids are faces of first_, and the body they share wins.
TEST_F(FeatureInputsTest, FaceIdsOfOneBodyDecideWhateverBodyIsNamed) {
    const std::vector<cvEnt> faces = Topology(first_, true);
    const Resolved resolved =
        Resolve(Part(), BodyId(second_), {Id(faces[2]), Id(faces[0]), Id(faces[2])});
    EXPECT_EQ(resolved.body, first_);
    EXPECT_FALSE(resolved.fromSketch);
    // Duplicates stay.
    EXPECT_EQ(resolved.faces, (std::vector<cvFace>{faces[2], faces[0], faces[2]}));
    // The whole list is compared, so an extra, missing or reordered line fails, as does a change
    // to the trailing comma and space. The search for a common body is logged ahead of the check
    // of the named one.
    EXPECT_EQ(resolved.lines,
              (std::vector<std::string>{
                  "\tFind commond body.", "\tCheck the input body: " + BodyId(second_),
                  "\tFind Body as: Body#1",
                  "\tCheck the input faces: n = 3: " + Id(faces[2]) + ", " + Id(faces[0]) + ", " +
                      Id(faces[2]) + ", ",
                  "\tValid faces: n = 3: Body#1Face#3, Body#1Face#1, Body#1Face#3, "}));
}

TEST_F(FeatureInputsTest, IdsThatNameNoFaceOfTheBodyAreLoggedAndSkipped) {
    const std::vector<cvEnt> faces = Topology(first_, true);
    const std::vector<cvEnt> edges = Topology(first_, false);
    const std::vector<cvEnt> otherFaces = Topology(second_, true);
    // invalid holds one log line for each refused id, in the order of the ids. Its length also
    // serves as the number of refused ids, so a new row must list them all.
    struct Row {
        const char* what;
        std::string body;
        std::vector<std::string> ids;
        cvBody expected;
        std::vector<std::string> invalid;
    } rows[] = {
        // The edge counts for the common body but is no face.
        {"an edge among face ids",
         BodyId(second_),
         {Id(faces[1]), Id(edges[0])},
         first_,
         {"\tInvlid face: " + Id(edges[0])}},
        // No common body: the body id decides.
        {"faces of two bodies",
         BodyId(first_),
         {Id(faces[1]), Id(otherFaces[0])},
         first_,
         {"\tInvlid face: " + Id(otherFaces[0])}},
        {"ids naming nothing",
         BodyId(second_),
         {"nothing", ""},
         second_,
         {"\tInvlid face: nothing", "\tInvlid face: "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Resolved resolved = Resolve(Part(), row.body, row.ids);
        EXPECT_EQ(resolved.body, row.expected);
        EXPECT_TRUE(vt::InOrder(resolved.lines, row.invalid))
            << ::testing::PrintToString(resolved.lines);
        // What was not refused must be counted as valid: a face and an edge give 2 - 1 = 1, two
        // ids naming nothing give 2 - 2 = 0.
        EXPECT_EQ(resolved.valid, static_cast<int>(row.ids.size() - row.invalid.size()));
    }
}

TEST_F(FeatureInputsTest, ABodyThatIsNotTheDocumentsIsRefused) {
    // A body of another part: this document's lookup does not find it.
    QzPart* mine = Part();
    // From here on Part() is the new part, which is why the first one was kept in mine. The
    // foreign block is listed in the new part and so has a proper body id, but not one that mine
    // can resolve.
    Activate(new QzPart());
    const cvBody foreign = ListedBody([] { return vt::MakeBlock(3, 3, 3); });
    const std::string foreignId = BodyId(foreign);
    struct Row {
        const char* what;
        std::string body;
        std::vector<std::string> lines;
    } rows[] = {
        {"a body of another document",
         foreignId,
         {"\tCheck the input body: " + foreignId, "\tInvalid body id."}},
        {"no body at all", "none", {"\tCheck the input body: none", "\tInvalid body id."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The face id names nothing, so no common body can stand in for the refused body id.
        const Resolved resolved = Resolve(mine, row.body, {"nothing"});
        EXPECT_EQ(resolved.body, 0);
        EXPECT_EQ(resolved.valid, 0);
        // The list is exact: after the refusal no line about the faces follows, and the line about
        // a common body is absent as well.
        EXPECT_EQ(resolved.lines, row.lines);
    }
}

TEST_F(FeatureInputsTest, ASketchInPlaceOfTheBodyBecomesABodyOfTheDocument) {
    const std::int64_t sketch = BeginOnPlane(0);
    const double centre[2] = {0, 0};
    ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, centre, 5), 0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
    // The sketch's own id is passed where a body id is expected.
    const Resolved resolved = Resolve(Part(), std::to_string(sketch), {"nothing"});
    EXPECT_TRUE(resolved.fromSketch);
    ASSERT_NE(resolved.body, 0);
    // The id "nothing" neither fails the request nor narrows the result: the resolver returns the
    // faces of the whole new body.
    EXPECT_EQ(resolved.faces, Topology(resolved.body, true));
    const std::vector<cvBody> alive = Part()->AliveBodies();
    EXPECT_NE(std::find(alive.begin(), alive.end(), resolved.body), alive.end());

    // A sketch with nothing drawn gives no body.
    const std::int64_t empty = BeginOnPlane(1);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, empty, nullptr));
    const Resolved none = Resolve(Part(), std::to_string(empty), {});
    // The flag tells that the id named a sketch, not that a body came of it, so a caller has to
    // test the body for 0 as well.
    EXPECT_TRUE(none.fromSketch);
    EXPECT_EQ(none.body, 0);
    EXPECT_EQ(none.valid, 0);
}

}  // namespace

namespace {

// The counterpart of Resolved for edges. It has no sketch flag because the edge resolver reports
// none.
struct ResolvedEdges {
    std::vector<cvEdge> edges;
    cvBody body = 0;
    int valid = -1;
    std::vector<std::string> lines;
};

class EdgeInputsTest : public FeatureInputsTestBase {
protected:
    // Works like Resolve, with the same need for ids to outlive the call and for the cursor to be
    // made just before it.
    ResolvedEdges ResolveEdges(QzModelDoc* document, const std::string& body,
                               const std::vector<std::string>& ids) const {
        std::vector<const char*> texts;
        for (const std::string& id : ids)
            texts.push_back(id.c_str());
        ResolvedEdges resolved;
        cvEntArray<cvEdge> edges;
        vt::LogCursor cursor;
        CheckInputBodyEdges(edges, document, body.c_str(), static_cast<int>(texts.size()),
                            texts.data(), &resolved.body, &resolved.valid);
        resolved.lines = cursor.NewLines();
        for (int i = 0; i < resolved.valid; ++i)
            resolved.edges.push_back(edges.Tag(i));
        return resolved;
    }
};

// Each row names first_ as the body. In the second row one of four ids is an edge of that body, so
// one edge remains and the other three are logged.
TEST_F(EdgeInputsTest, EdgesOfTheNamedBodyAreKeptInOrderWithRepeatsAndTheRestLogged) {
    const std::vector<cvEnt> edges = Topology(first_, false);
    const std::vector<cvEnt> faces = Topology(first_, true);
    const std::vector<cvEnt> otherEdges = Topology(second_, false);
    const std::string e1 = Id(edges[1]);
    const std::string e4 = Id(edges[4]);
    struct Row {
        const char* what;
        std::vector<std::string> ids;
        std::vector<cvEdge> expected;
        std::vector<std::string> lines;
    } rows[] = {
        {"the same edge twice",
         {e4, e1, e4},
         {edges[4], edges[1], edges[4]},
         {"\tCheck the input edges: n = 3: " + e4 + ", " + e1 + ", " + e4 + ", ",
          "\tValid edges: n = 3: Body#1Edge#5, Body#1Edge#2, Body#1Edge#5, "}},
        {"an edge of another body, a face and nothing",
         {Id(otherEdges[0]), e1, Id(faces[0]), "none"},
         {edges[1]},
         {"\tInvlid edge: " + Id(otherEdges[0]), "\tInvlid edge: " + Id(faces[0]),
          "\tInvlid edge: none", "\tValid edges: n = 1: Body#1Edge#2, "}},
        {"no edges at all", {}, {}, {"\tValid edges: n = 0: "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ResolvedEdges resolved = ResolveEdges(Part(), BodyId(first_), row.ids);
        EXPECT_EQ(resolved.body, first_);
        EXPECT_EQ(resolved.edges, row.expected);
        // Stops the test before the two subscripts below could read past a shorter list.
        ASSERT_GE(resolved.lines.size(), 2u);
        EXPECT_EQ(resolved.lines[0], "\tCheck the input body: " + BodyId(first_));
        EXPECT_EQ(resolved.lines[1], "\tFind Body as: Body#1");
        EXPECT_TRUE(vt::InOrder(resolved.lines, row.lines))
            << ::testing::PrintToString(resolved.lines);
    }
}

TEST_F(EdgeInputsTest, ABodyIdThatNamesNoBodyOfTheDocumentIsRefused) {
    QzPart* mine = Part();
    // A real edge of first_, used both as the requested edge and, in one row, in place of the body
    // id.
    const std::string edge = Id(Topology(first_, false)[0]);
    Activate(new QzPart());
    const cvBody foreign = ListedBody([] { return vt::MakeBlock(3, 3, 3); });
    struct Row {
        const char* what;
        std::string body;
    } rows[] = {
        {"a body of another document", BodyId(foreign)},
        // An edge id is no body id, even of the edge's own body.
        {"an edge id", edge},
        {"nothing", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The edge belongs to a body of mine, yet the request is refused: unlike face ids, edge
        // ids do not decide the body when the body id fails.
        const ResolvedEdges resolved = ResolveEdges(mine, row.body, {edge});
        EXPECT_EQ(resolved.body, 0);
        EXPECT_EQ(resolved.valid, 0);
        EXPECT_EQ(resolved.lines, (std::vector<std::string>{"\tCheck the input body: " + row.body,
                                                            "\tInvalid body id."}));
    }
}

TEST_F(EdgeInputsTest, ABodyMadeFromASketchIsDeletedUnlessTheRequestKeepsIt) {
    const std::int64_t sketch = BeginOnPlane(0);
    const double centre[2] = {0, 0};
    ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, centre, 5), 0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
    // Taken once for both passes. The dropped pass must run first, since the body kept by the
    // other one stays in the part and would raise the count.
    const std::size_t bodies = Part()->AliveBodies().size();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        cvEntArray<cvFace> faces;
        cvBody body = 0;
        int valid = 0;
        bool fromSketch = false;
        {
            // Declared before the guard, so it is destroyed after it: the guard deletes the body
            // while the part's partition is still current.
            const PartitionSwitch current = Part()->Partition().MakeCurrent();
            CheckInputBodyFaces(faces, Part(), std::to_string(sketch).c_str(), 0, nullptr, &body,
                                &valid, &fromSketch);
            ASSERT_TRUE(fromSketch);
            // Built after the resolver has run, because it needs the body and the flag that the
            // resolver wrote.
            QzSketchBodyGuard guard(Part(), body, fromSketch);
            if (keep)
                guard.Keep();
        }
        // Counted outside the block, when the guard's destructor has already deleted the body or
        // left it.
        EXPECT_EQ(Part()->AliveBodies().size(), bodies + (keep ? 1 : 0));
    }
    // A body named by id is the document's own: the guard leaves it alone.
    { QzSketchBodyGuard guard(Part(), first_, false); }
    EXPECT_TRUE(vt::IsValidBody(first_));
}

}  // namespace
