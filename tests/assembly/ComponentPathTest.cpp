// Component paths over an assembly tree: the top assembly, its components by number or saved
// number and the proxies below them, saved ids within their own document; "CompPath#" addresses
// resolved from the given document; and the documents an assembly references, which bound what
// its id addresses may name.
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// top: component 1 shows part1, component 2 the sub-assembly; sub: component 1 unbound,
// component 2 shows part2; under top's component 2 the walk made a proxy of each of sub's.
class ComponentPathTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part1 = std::make_unique<QzPart>();
        part2 = std::make_unique<QzPart>();
        outsider = std::make_unique<QzPart>();
        for (QzPart* part : {part1.get(), part2.get(), outsider.get()}) {
            ASSERT_TRUE(part->AddBody(vt::MakeBlock(1, 1, 1)));
        }
        sub = std::make_unique<QzAssembly>();
        subUnbound = sub->MakeSubComponent(nullptr, zRXform());
        subPart2 = sub->MakeSubComponent(part2.get(), zRXform());
        top = std::make_unique<QzAssembly>();
        topPart1 = top->MakeSubComponent(part1.get(), zRXform());
        topSub = top->MakeSubComponent(sub.get(), zRXform());
        ASSERT_EQ(topSub->SubDocRefProxies().Size(), 2u);
        unboundProxy = topSub->FindChildBySource(subUnbound);
        proxy = topSub->FindChildBySource(subPart2);
        ASSERT_EQ(topPart1->Number(), 1);
        ASSERT_EQ(topSub->Number(), 2);
        ASSERT_EQ(subPart2->Number(), 2);
    }
    void TearDown() override {
        top.reset();
        sub.reset();
        part1.reset();
        part2.reset();
        outsider.reset();
        EngineSessionTest::TearDown();
    }

    std::string TopId() const { return std::to_string(top->UUID()); }
    static std::string BodyId(const QzPart& part) {
        return std::to_string(QzModeler::UUID(part.AliveBodies().front()));
    }

    std::unique_ptr<QzPart> part1, part2, outsider;
    std::unique_ptr<QzAssembly> sub, top;
    QzDocReference* subUnbound = nullptr;
    QzDocReference* subPart2 = nullptr;
    QzDocReference* topPart1 = nullptr;
    QzDocReference* topSub = nullptr;
    QzDocRefProxy* unboundProxy = nullptr;
    QzDocRefProxy* proxy = nullptr;
};

TEST_F(ComponentPathTest, PathNamesComponentsAndProxiesByNumberPerLevel) {
    const std::string id = TopId();
    struct Case {
        std::string path;
        const QzHasSubDocRefProxies* expected;
    };
    const Case cases[] = {
        {id + ">1", topPart1},
        {id + ",1", topPart1},
        {id + ">2", topSub},
        {id + ">2>2", proxy},
        {id + "#57>2>2", proxy},  // the top id is read from its leading digits
        {id, nullptr},
        {id + ">", nullptr},
        {id + ">3", nullptr},
        {id + ">2>1", unboundProxy},
        {id + ">2>3", nullptr},  // sub has no component 3
        {id + ">1>1", nullptr},
        {id + ">2>2>1", nullptr},
        {id + ">x", nullptr},
        {id + ">1x", nullptr},
        {id + ">99999999999", nullptr},
        {id + ">-1", nullptr},
        {"x>1", nullptr},
        {"", nullptr},
        {std::to_string(part1->UUID()) + ">1", nullptr},  // the top must be an assembly
        {std::to_string(topSub->UUID()) + ">1", nullptr},
        {"99999999999999999999>1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(c.path, false), c.expected);
    }
    EXPECT_EQ(proxy->SourceDocRef(), subPart2);
    EXPECT_EQ(proxy->Parent(), topSub);
}

// Saved ids as a document read sets them: the file's id of the assembly, the file's numbers of
// its components. A second document read from the same file holds the same saved ids, so a
// saved-id path answers only within the document it is evaluated for.
TEST_F(ComponentPathTest, SavedIdsNameTheTopAndTheTopComponentWithinTheirOwnDocumentOnly) {
    const std::int64_t savedId = QzModeler::CurrentUuid() + 1000;
    top->savedUuid = savedId;
    topPart1->setSavedWeb3dObjId(7);
    topSub->setSavedWeb3dObjId(8);
    QzAssembly twin;
    QzDocReference* twinPart1 = twin.MakeSubComponent(part1.get(), zRXform());
    twin.savedUuid = savedId;
    twinPart1->setSavedWeb3dObjId(7);

    const std::string saved = std::to_string(savedId);
    struct Case {
        std::string path;
        bool bySavedId;
        const QzModelDoc* document;
        const QzHasSubDocRefProxies* expected;
    };
    const Case cases[] = {
        {saved + ">7", true, top.get(), topPart1},
        {saved + ">7", true, &twin, twinPart1},
        {saved + ">8", true, &twin, nullptr},
        {saved + ">7", true, nullptr, nullptr},
        {saved + ">7", true, part1.get(), nullptr},
        {saved + ">7", false, top.get(), nullptr},
        {TopId() + ">7", true, top.get(), topPart1},
        {TopId() + ">7", true, &twin, nullptr},
        {TopId() + ">1", true, top.get(), nullptr},
        // Below the top component the current numbers count.
        {saved + ">8>2", true, top.get(), proxy},
        {saved + ">8>8", true, top.get(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.bySavedId ? " saved" : ""));
        EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(c.path, c.bySavedId, c.document),
                  c.expected);
    }
    EXPECT_EQ(top->FindSubComponent(7, true), topPart1);
    EXPECT_EQ(top->FindSubComponent(7, false), nullptr);
}

TEST_F(ComponentPathTest, UndoneComponentIsNoLongerFound) {
    ASSERT_TRUE(topSub->SetUndone(true));
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(TopId() + ">2>2", false), nullptr);
    EXPECT_EQ(top->ValidSubComponents(), std::vector<QzDocReference*>{topPart1});
    ASSERT_TRUE(topSub->SetUndone(false));
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(TopId() + ">2>2", false), proxy);
}

TEST_F(ComponentPathTest, ComponentAddressResolvesFromTheGivenDocumentWhateverTopIdItCarries) {
    struct Case {
        std::string address;
        QzModelDoc* document;
        const QzEntity* expected;
    };
    const Case cases[] = {
        {"CompPath#" + TopId() + ">1", top.get(), topPart1},
        {"  COMPPATH#0>2>2 ", top.get(), proxy},
        {"comppath#" + std::to_string(sub->UUID()) + ">2", top.get(), topSub},
        {"comppath#" + TopId() + ">1", sub.get(), subUnbound},
        {"comppath#" + TopId() + ">1", part1.get(), nullptr},
        {"comppath#" + TopId(), top.get(), nullptr},
        {"comppath#" + TopId() + ">9", top.get(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(
            QzEntityParser::ParseEntity(QzEntityType_HasSubDocRefProxies, c.address, c.document),
            c.expected);
    }
}

// Top references the sub-assembly, so the sub-assembly's components are within its reach too;
// nothing of an assembly is within reach of a document that does not reference it.
TEST_F(ComponentPathTest, ComponentIdsResolveOnlyWhereTheirAssemblyIsReferenced) {
    struct Case {
        const QzEntity* node;
        QzModelDoc* document;
        bool found;
    };
    const Case cases[] = {
        {topPart1, top.get(), true},  {proxy, top.get(), true},
        {subPart2, sub.get(), true},  {subPart2, top.get(), true},
        {topPart1, sub.get(), false}, {topPart1, outsider.get(), false},
    };
    for (const Case& c : cases) {
        const std::string id = std::to_string(c.node->UUID());
        SCOPED_TRACE(id);
        EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_HasSubDocRefProxies, id, c.document),
                  c.found ? c.node : nullptr);
    }
}

TEST_F(ComponentPathTest, AssemblyReferencesTheDocumentsOfItsComponentsAndProxies) {
    const std::set<const QzModelDoc*> expected = {top.get(), part1.get(), sub.get(), part2.get()};
    EXPECT_EQ(top->ReferencedDocments(true), expected);
    EXPECT_EQ(top->ReferencedDocments(false).count(top.get()), 0u);
    EXPECT_EQ(sub->ReferencedDocments(true), (std::set<const QzModelDoc*>{sub.get(), part2.get()}));

    // Ids resolve in the assembly for what it references, and for nothing else.
    struct Case {
        QzModelDoc* document;
        std::string id;
        bool found;
    };
    const Case cases[] = {
        {top.get(), BodyId(*part1), true},     {top.get(), BodyId(*part2), true},
        {top.get(), BodyId(*outsider), false}, {sub.get(), BodyId(*part2), true},
        {sub.get(), BodyId(*part1), false},    {part1.get(), BodyId(*part2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(QzEntityParser::ParseBody(c.id, c.document) != 0, c.found);
    }
    EXPECT_EQ(
        QzEntityParser::ParseEntity(QzEntityType_Entity, std::to_string(part2->UUID()), top.get()),
        part2.get());
    EXPECT_EQ(
        QzEntityParser::ParseEntity(QzEntityType_Entity, std::to_string(top->UUID()), part2.get()),
        nullptr);
}

}  // namespace
