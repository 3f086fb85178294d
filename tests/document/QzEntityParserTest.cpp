// Type words of entity addresses: the word of every type code and the word-to-type search,
// including the containment rule that makes short words pick the first type containing them.
#include "document/QzEntityParser.h"

#include <gtest/gtest.h>

namespace {

// The table is indexed by type code, so the order of its words is the order of the enumeration,
// and a type inserted in the middle shifts every word behind it. Code 41, the folder, has no word
// of its own and shares "unknown" with code 0.
TEST(QzEntityParserTest, TypeStrGivesLowerCasedWordOfEveryCode) {
    const std::string expected[kQzEntityTypeCount] = {"unknown",
                                                      "modeldoc",
                                                      "part",
                                                      "assembly",
                                                      "component",
                                                      "docreference",
                                                      "docrefproxy",
                                                      "refpoint",
                                                      "refaxis",
                                                      "refplane",
                                                      "refframe",
                                                      "body",
                                                      "face",
                                                      "edge",
                                                      "geom2d",
                                                      "point2d",
                                                      "line2d",
                                                      "circle2d",
                                                      "ellipse2d",
                                                      "arc2d",
                                                      "ellipticalarc2d",
                                                      "bspline2d",
                                                      "base",
                                                      "sketch2d",
                                                      "profile2d",
                                                      "constraint2d",
                                                      "transactionalentity",
                                                      "transactiondoc",
                                                      "geom3d",
                                                      "curve3d",
                                                      "point3d",
                                                      "line3d",
                                                      "circle3d",
                                                      "ellipse3d",
                                                      "ellipticalarc3d",
                                                      "arc3d",
                                                      "bspline3d",
                                                      "mateentity",
                                                      "sketch3d",
                                                      "profile3d",
                                                      "constraint3d",
                                                      "unknown",
                                                      "feature"};
    for (int code = 0; code < kQzEntityTypeCount; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(QzEntityParser::TypeStr(static_cast<QzEntityType_e>(code)), expected[code]);
    }
    // The last valid code is 42, so 43 is the first one past the end and -1 lies just before the
    // start. Both must give "unknown" and not read outside the word table.
    EXPECT_EQ(QzEntityParser::TypeStr(static_cast<QzEntityType_e>(43)), "unknown");
    EXPECT_EQ(QzEntityParser::TypeStr(static_cast<QzEntityType_e>(-1)), "unknown");
}

TEST(QzEntityParserTest, EveryWordFindsItsOwnTypeBackExceptWhereAnEarlierWordContainsIt) {
    // Code 0 is left out because its word, "unknown", is covered by the table of the next test.
    // The folder is skipped because its word is "unknown" too, and that reads back as
    // QzEntityType_Entity, so a folder cannot be recovered from its word.
    for (int code = 1; code < kQzEntityTypeCount; ++code) {
        if (code == QzEntityType_Folder) {
            continue;
        }
        SCOPED_TRACE(code);
        const auto type = static_cast<QzEntityType_e>(code);
        // "base" lies inside no earlier word; the only words found earlier are none, so every
        // complete word maps back to its own code.
        EXPECT_EQ(QzEntityParser::ParserType(QzEntityParser::TypeStr(type)), type);
    }
}

// A search word matches a type when it lies inside that type's word, and the first match in search
// order wins. "point" lies in both "refpoint" and "point2d" and gives the former; "ref" already
// stops at "docreference". The empty string lies in every word and gives ModelDoc, so "unknown" at
// code 0 is not the first word tried. Words without a match give Entity.
TEST(QzEntityParserTest, ParserTypeFollowsSearchOrderAndContainment) {
    struct Case {
        const char* word;
        QzEntityType_e type;
    };
    // "arc3d" also lies inside "ellipticalarc3d", which has the lower code, 34 against 35, yet it
    // must give Arc3d. A plain containment search by rising code would therefore fail this row. In
    // the 2D group the codes already suit: "arc2d" is 19 and "ellipticalarc2d" is 20.
    const Case cases[] = {
        {"arc", QzEntityType_Arc2d},
        {"arc3d", QzEntityType_Arc3d},
        {"ellipticalarc3d", QzEntityType_EllipticalArc3d},
        {"point", QzEntityType_RefPoint},
        {"ref", QzEntityType_DocReference},
        {"2d", QzEntityType_Geom2d},
        {"3d", QzEntityType_Geom3d},
        {"vertex", QzEntityType_Entity},
        {"", QzEntityType_ModelDoc},
        {"unknown", QzEntityType_Entity},
        {"xyz", QzEntityType_Entity},
        {"Arc2d", QzEntityType_Entity},  // compared as passed: callers lower-case first
        {"face", QzEntityType_Face},
        {"sketch", QzEntityType_Sketch2d},
        {"component", QzEntityType_HasSubDocRefProxies},
        {"feature", QzEntityType_Feature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(QzEntityParser::ParserType(c.word), c.type);
    }
}

}  // namespace
