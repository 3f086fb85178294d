// The sub-document walk over real documents: proxies for the components of sub-assemblies with
// their paths and placements, reuse of current proxies on a second walk, proxies of removed or
// changed components, the walk's statistic, component placements and flags, and documents that
// would contain themselves.
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeFactory.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "document/QzPart.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

zRXform Shift(double x, double y, double z) {
    return zRXform::TranslateXform(zRVector3<double>(x, y, z));
}

std::string Id(const QzEntity& entity) {
    return std::to_string(entity.UUID());
}

// Part P; assembly B showing P twice (b1 at the origin, b2 shifted by 1 in x); assembly A showing
// B (a1, turned a quarter about z) and P (a2); assembly T showing A (t1).
class ComponentWalkTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        ASSERT_TRUE(OpenLogger(nullptr));
        p = std::make_unique<QzPart>();
        p->SetName("P");
        ASSERT_TRUE(p->AddBody(vt::MakeBlock(1, 1, 1)));
        b = MakeAssembly("B");
        b1 = b->MakeSubComponent(p.get(), zRXform());
        b2 = b->MakeSubComponent(p.get(), Shift(1, 0, 0));
        a = MakeAssembly("A");
        a1 = a->MakeSubComponent(b.get(),
                                 zRXform::RotateAboutAxis(M_PI / 2, zRVector3<double>(0, 0, 1)));
        a2 = a->MakeSubComponent(p.get(), zRXform());
        t = MakeAssembly("T");
        t1 = t->MakeSubComponent(a.get(), zRXform());
        ASSERT_TRUE(b1 && b2 && a1 && a2 && t1);
    }
    void TearDown() override {
        t.reset();
        a.reset();
        b.reset();
        p.reset();
        EngineSessionTest::TearDown();
    }

    static std::unique_ptr<QzAssembly> MakeAssembly(const char* name) {
        auto assembly = std::make_unique<QzAssembly>();
        assembly->SetName(name);
        return assembly;
    }

    // Every proxy below the node with its identifier, depth first.
    static void Collect(const QzHasSubDocRefProxies& node,
                        std::vector<std::pair<const QzDocRefProxy*, int>>& proxies) {
        for (const QzDocRefProxy* proxy : node.SubDocRefProxies()) {
            proxies.emplace_back(proxy, proxy->Identifier());
            Collect(*proxy, proxies);
        }
    }

    std::unique_ptr<QzPart> p;
    std::unique_ptr<QzAssembly> b, a, t;
    QzDocReference *b1 = nullptr, *b2 = nullptr, *a1 = nullptr, *a2 = nullptr, *t1 = nullptr;
};

TEST_F(ComponentWalkTest, ProxiesRepeatTheSubAssemblysComponentsAndAreNamedByPath) {
    EXPECT_EQ((std::vector<int>{b1->Number(), b2->Number()}), (std::vector<int>{1, 2}));
    EXPECT_EQ((std::vector<int>{b1->Identifier(), b2->Identifier()}), (std::vector<int>{1, 2}));
    ASSERT_EQ(a1->SubDocRefProxies().Size(), 2u);
    EXPECT_TRUE(a2->SubDocRefProxies().Empty());
    QzDocRefProxy* ofB2 = a1->FindChildBySource(b2);
    ASSERT_NE(ofB2, nullptr);
    EXPECT_EQ(ofB2->Identifier(), 2);
    EXPECT_EQ(ofB2->TopComponent(), a1);
    EXPECT_EQ(ofB2->ParentNode(), a1);
    EXPECT_EQ(ofB2->Path(), Id(*a) + ">1>2");
    EXPECT_EQ(a1->FindChildBySource(1, p.get()), ofB2);
    EXPECT_EQ(a1->FindChildBySource(-1, p.get()), a1->FindChildBySource(b1));
    EXPECT_EQ(a1->FindChildBySource(1, b.get()), nullptr);
    // b2's shift, then a1's quarter turn: the occurrence's origin lies at (0, 1, 0).
    const zRVector3<double> origin = ofB2->TransformationInAssembly().GetTranslation();
    EXPECT_NEAR(origin[0], 0, 1e-12);
    EXPECT_NEAR(origin[1], 1, 1e-12);

    // Two levels below T's component: T's id, t1, a1 in A and b2 in B.
    const QzDocRefProxy* aOfB = t1->FindChildBySource(a1);
    ASSERT_NE(aOfB, nullptr);
    const QzDocRefProxy* deep = aOfB->FindChildBySource(b2);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Path(), Id(*t) + ">1>1>2");
    EXPECT_EQ(deep->TopComponent(), t1);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(deep->Path(), false), deep);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(Id(*t) + ">1>1>3", false), nullptr);
}

TEST_F(ComponentWalkTest, AssemblyWalkCountsTheDocumentsItMeets) {
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    const QzAssemblyStatistic& statistic = a->Statistic();
    EXPECT_EQ(statistic.partOccurrences, 3u);  // a2 and the two proxies under a1
    EXPECT_EQ(statistic.distinctParts, 1u);
    EXPECT_EQ(statistic.subAssemblyOccurrences, 1u);
    EXPECT_EQ(statistic.distinctSubAssemblies, 1u);
    EXPECT_EQ(statistic.maxDepth, 2);
    EXPECT_TRUE(statistic.documents.empty());
}

TEST_F(ComponentWalkTest, SecondWalkKeepsEveryProxyAndMakesNothing) {
    std::vector<std::pair<const QzDocRefProxy*, int>> before;
    Collect(*t1, before);
    ASSERT_EQ(before.size(), 4u);  // a1's and a2's occurrences, and the two below a1's
    const std::int64_t lastId = QzModeler::CurrentUuid();
    ASSERT_TRUE(t->WalkthroughUpdateSubs());
    ASSERT_TRUE(t->WalkthroughUpdateSubs());
    std::vector<std::pair<const QzDocRefProxy*, int>> after;
    Collect(*t1, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(QzModeler::CurrentUuid(), lastId);
}

TEST_F(ComponentWalkTest, WalkFollowsRemovedUndoneAndChangedSourceComponents) {
    QzDocRefProxy* ofB1 = a1->FindChildBySource(b1);
    const std::int64_t ofB1Id = ofB1->UUID();
    // An undone source keeps its proxy, so that redo finds it again unchanged.
    ASSERT_TRUE(b1->SetUndone(true));
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(a1->FindChildBySource(b1), ofB1);
    ASSERT_TRUE(b1->SetUndone(false));
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(a1->FindChildBySource(b1), ofB1);

    // A source that changed gets a new proxy under the next identifier.
    ASSERT_TRUE(b1->IncreaseVersion());
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    const QzDocRefProxy* renewed = a1->FindChildBySource(b1);
    ASSERT_NE(renewed, nullptr);
    EXPECT_FALSE(QzModeler::IsLiveEntity(ofB1, ofB1Id));
    EXPECT_EQ(renewed->Identifier(), 3);
    EXPECT_FALSE(renewed->IsOutdated());

    // A removed source takes its proxy with it.
    delete b2;
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(a1->SubDocRefProxies().Size(), 1u);
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(Id(*a) + ">1>2", false), nullptr);
    EXPECT_EQ(b->ValidSubComponents(), std::vector<QzDocReference*>{b1});
}

TEST_F(ComponentWalkTest, PlacementChangesAndVisibilityMarkTheComponentUpdated) {
    EXPECT_FALSE(a2->Updated());
    EXPECT_FALSE(a2->Suppressed());
    EXPECT_FALSE(a2->getIsFixed());
    EXPECT_EQ(a2->Path(), Id(*a) + ">2");
    ASSERT_TRUE(a2->Transform(Shift(0, 0, 3), true));
    EXPECT_TRUE(a2->Updated());
    ASSERT_TRUE(a2->Transform(zRXform::RotateAboutAxis(M_PI, zRVector3<double>(1, 0, 0)), false));
    // Composed after the placement: the shift is turned with it.
    const zRVector3<double> origin = a2->Transformation().GetTranslation();
    EXPECT_NEAR(origin[2], -3, 1e-12);
    a2->SetUpdated(false);
    ASSERT_TRUE(a2->SetVisible(false));
    EXPECT_TRUE(a2->Updated());
    EXPECT_FALSE(a2->Visible());
}

TEST_F(ComponentWalkTest, ComponentCreationAndPlacementUndoWithTheTransaction) {
    a->BeginTransaction("Insert Component");
    QzDocReference* added = a->MakeSubComponent(p.get(), Shift(0, 0, 1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Number(), 3);
    a->EndTransaction();
    a->BeginTransaction("Move Component");
    ASSERT_TRUE(added->Transform(Shift(0, 0, 5), true));
    a->EndTransaction();

    ASSERT_TRUE(a->Undo());
    EXPECT_NEAR(added->Transformation().GetTranslation()[2], 1, 1e-12);
    ASSERT_TRUE(a->Undo());
    EXPECT_EQ(a->ValidSubComponents(), (std::vector<QzDocReference*>{a1, a2}));
    EXPECT_EQ(QzHasSubDocRefProxies::GetComponentByPath(Id(*a) + ">3", false), nullptr);
    ASSERT_TRUE(a->Redo());
    ASSERT_TRUE(a->Redo());
    EXPECT_EQ(a->ValidSubComponents(), (std::vector<QzDocReference*>{a1, a2, added}));
    EXPECT_NEAR(added->Transformation().GetTranslation()[2], 5, 1e-12);
}

TEST_F(ComponentWalkTest, DocumentThatWouldContainItselfGetsNoComponent) {
    struct Case {
        QzAssembly* owner;
        QzModelDoc* inserted;
        const char* line;
    };
    const Case cases[] = {
        {a.get(), a.get(), "\tFound cyclic loop: A--x-->A"},
        {b.get(), a.get(), "\tFound cyclic loop: B-->A--x-->B"},
        {b.get(), t.get(), "\tFound cyclic loop: B-->T-->A--x-->B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<QzDocReference*> components = c.owner->ValidSubComponents();
        const int references = c.inserted->RefNumber();
        const std::int64_t lastId = QzModeler::CurrentUuid();
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(*c.inserted, EXPECT_DOCUMENT_UNCHANGED(*c.owner, {
            EXPECT_EQ(c.owner->MakeSubComponent(c.inserted, zRXform()), nullptr);
        }));
        EXPECT_TRUE(cursor.Saw(c.line));
        EXPECT_EQ(c.owner->ValidSubComponents(), components);
        EXPECT_EQ(c.inserted->RefNumber(), references);
        // The discarded component and its proxies are gone; nothing else was made.
        for (std::int64_t id = lastId + 1; id <= QzModeler::CurrentUuid(); ++id) {
            EXPECT_EQ(QzModeler::GetQzEntity(id), nullptr) << id;
        }
    }
    // The components made before still walk.
    EXPECT_TRUE(t->WalkthroughUpdateSubs());
}

}  // namespace
