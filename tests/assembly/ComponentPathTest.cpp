// Component paths over an assembly tree: the top assembly, its components by number or saved
// number and the proxies below them; "CompPath#" addresses resolved from the given document; and
// the documents an assembly references, which bound what its id addresses may name. Components
// are made here the way the assembly makes them: numbered by the assembly, listed, bound.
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

class TestAssembly : public QzAssembly {
public:
    // A component numbered by this assembly, listed in it and bound to the document (if any).
    QzDocReference* AddComponent(QzModelDoc* document) {
        auto* component = new QzDocReference(document, zRXform());
        component->updateWeb3dObjId(this);
        AddChild(component);
        return component;
    }
};

// A proxy as the sub-document walk makes one; its parent owns it.
class TestProxy : public QzDocRefProxy {
public:
    TestProxy(QzHasSubDocRefProxies* parent, QzDocReference* source)
        : QzDocRefProxy(parent, source) {}
};

// top: component 1 shows part1, component 2 the sub-assembly; sub: component 1 unbound,
// component 2 shows part2; under top's component 2 a proxy repeats sub's component 2.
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
        sub = std::make_unique<TestAssembly>();
        subUnbound = sub->AddComponent(nullptr);
        subPart2 = sub->AddComponent(part2.get());
        top = std::make_unique<TestAssembly>();
        topPart1 = top->AddComponent(part1.get());
        topSub = top->AddComponent(sub.get());
        proxy = new TestProxy(topSub, subPart2);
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
    std::unique_ptr<TestAssembly> sub, top;
    QzDocReference* subUnbound = nullptr;
    QzDocReference* subPart2 = nullptr;
    QzDocReference* topPart1 = nullptr;
    QzDocReference* topSub = nullptr;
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
        {id + ">2>1", nullptr},  // no proxy repeats sub's component 1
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
    EXPECT_EQ(topSub->SubDocRefProxies().Size(), 1u);
}

TEST_F(ComponentPathTest, SavedIdsNameTheTopAndTheTopComponentAsTheFileHadThem) {
    top->savedUuid = QzModeler::CurrentUuid() + 1000;
    topPart1->setSavedWeb3dObjId(7);
    const std::string savedTop = std::to_string(top->savedUuid);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(savedTop + ">7", true), topPart1);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(savedTop + ">7", false), nullptr);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(TopId() + ">7", true), topPart1);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(TopId() + ">1", true), nullptr);
    // Below the top component the current numbers count.
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(TopId() + ">2>2", false), proxy);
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
