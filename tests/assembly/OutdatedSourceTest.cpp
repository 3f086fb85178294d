// Components whose source document changed: a file rewritten on disk loads a new document for
// the site that asks while the old one stays for its other holders, a document changed in memory
// is bound again as it is, and a source whose file is gone leaves the component unbound until
// the file is back. Part P is saved to and read from its file; the assemblies stay in memory.
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeFactory.h"
#include "support/TempDirectory.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Save(QzModelDoc& document, const std::string& path) {
    std::string error;
    return document.SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error);
}

// P (one block) saved as "P.qzdoc"; B shows P twice (b1, b2); A shows B.
class OutdatedSourceTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        ASSERT_TRUE(OpenLogger(nullptr));
        path = (folder / "P.qzdoc").string();
        p = new QzPart();
        ASSERT_TRUE(p->AddBody(vt::MakeBlock(1, 1, 1)));
        ASSERT_TRUE(Save(*p, path));
        pId = p->UUID();
        b = std::make_unique<QzAssembly>();
        b1 = b->MakeSubComponent(p, zRXform());
        b2 = b->MakeSubComponent(p, zRXform());
        a = std::make_unique<QzAssembly>();
        ASSERT_TRUE(a->MakeSubComponent(b.get(), zRXform()));
        ASSERT_TRUE(b1 && b2);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        // P and whatever the sites loaded.
        for (const QzModelDoc* document : QzModeler::AllDocuments()) {
            delete document;
        }
        EngineSessionTest::TearDown();
    }

    // Puts a file of two blocks at P's path, written after P was read.
    void RewriteFile() {
        QzPart other;
        ASSERT_TRUE(other.AddBody(vt::MakeBlock(1, 1, 1)));
        ASSERT_TRUE(other.AddBody(vt::MakeBlock(2, 2, 2, vt::Basis(5, 0, 0))));
        const std::string otherPath = (folder / "other.qzdoc").string();
        ASSERT_TRUE(Save(other, otherPath));
        std::filesystem::copy_file(otherPath, path,
                                   std::filesystem::copy_options::overwrite_existing);
        p->SetModifyTime(p->GetModifyTime() - 10);
    }

    static QzEntityVersion Raised(QzEntityVersion version) {
        version.Increase();
        return version;
    }

    vt::TempDirectory folder;
    std::string path;
    QzPart* p = nullptr;
    std::int64_t pId = 0;
    std::unique_ptr<QzAssembly> b, a;
    QzDocReference *b1 = nullptr, *b2 = nullptr;
};

TEST_F(OutdatedSourceTest, FileRewrittenOnDiskLoadsANewDocumentForTheAskingSiteOnly) {
    RewriteFile();
    QzDocSite* site = b1->SourceDocSite();
    ASSERT_EQ(site->IsOutdated(), 3);
    EXPECT_EQ(site->EvaluatedDoc(), nullptr);
    const QzEntityVersion before = site->Version();
    vt::LogCursor cursor;

    const QzModelDoc* loaded = site->ReEvaluatingDoc();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, p);
    EXPECT_EQ(loaded->ListedBodies().size(), 2u);
    EXPECT_EQ(site->Document(), loaded);
    EXPECT_EQ(site->IsOutdated(), 0);
    EXPECT_TRUE(site->Version().Equal(Raised(before)));
    EXPECT_TRUE(cursor.Saw("\t\tLoading document (" + path + ")..."));
    EXPECT_TRUE(cursor.Saw("\t\tLoaded document (" + std::to_string(loaded->UUID()) + ", " +
                           loaded->Name() + ") for replacing document (" + std::to_string(pId) +
                           ")."));
    // The other site still holds the old P, which nothing deleted.
    EXPECT_EQ(b2->SourceDocSite()->Document(), p);
    EXPECT_EQ(p->RefNumber(), 1);
    EXPECT_EQ(loaded->RefNumber(), 1);

    // The walk brings the other site to the document already loaded from the file.
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(b2->SourceDocSite()->Document(), loaded);
    EXPECT_TRUE(cursor.Saw("\t\tFind document (" + std::to_string(loaded->UUID()) + ", " +
                           loaded->Name() + ") for replacing document (" + std::to_string(pId) +
                           ")."));
    EXPECT_EQ(cursor.Count("\t\tLoading document (" + path + ")..."), 1);
    EXPECT_TRUE(QzModeler::ValidEntity(p));
    EXPECT_EQ(p->RefNumber(), 0);
    EXPECT_EQ(loaded->RefNumber(), 2);
}

// A file whose time lies ahead of the clock is read once: the document read from it counts as
// being as new as the file.
TEST_F(OutdatedSourceTest, FileDatedAheadOfTheClockIsReadOnce) {
    RewriteFile();
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
    vt::LogCursor cursor;
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(cursor.Count("\t\tLoading document (" + path + ")..."), 1);
    const QzModelDoc* loaded = b1->SourceDocSite()->Document();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(b2->SourceDocSite()->Document(), loaded);
    EXPECT_EQ(b1->SourceDocSite()->IsOutdated(), 0);
}

TEST_F(OutdatedSourceTest, DocumentChangedInMemoryIsBoundAgainAsItIs) {
    ASSERT_TRUE(p->IncreaseVersion());
    QzDocSite* site = b1->SourceDocSite();
    ASSERT_EQ(site->IsOutdated(), 2);
    const QzEntityVersion before = site->Version();
    const std::int64_t lastId = QzModeler::CurrentUuid();

    EXPECT_EQ(site->ReEvaluatingDoc(), p);
    EXPECT_EQ(site->Document(), p);
    EXPECT_TRUE(site->BoundVersion().Equal(p->Version()));
    EXPECT_TRUE(site->Version().Equal(Raised(before)));
    EXPECT_EQ(site->IsOutdated(), 0);
    EXPECT_EQ(p->RefNumber(), 2);
    EXPECT_EQ(p->ListedBodies().size(), 1u);
    EXPECT_EQ(QzModeler::CurrentUuid(), lastId);  // nothing loaded, nothing made
    // The walk brings the other site along the same way.
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(b2->SourceDocSite()->Document(), p);
    EXPECT_EQ(b2->SourceDocSite()->IsOutdated(), 0);
}

TEST_F(OutdatedSourceTest, ComponentWhoseFileIsGoneStaysUnboundUntilTheFileIsBack) {
    const std::string kept = (folder / "kept.qzdoc").string();
    std::filesystem::rename(path, kept);
    delete p;
    p = nullptr;
    vt::LogCursor cursor;

    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    EXPECT_EQ(b->ValidSubComponents(), (std::vector<QzDocReference*>{b1, b2}));
    for (QzDocReference* component : {b1, b2}) {
        ASSERT_NE(component->SourceDocSite(), nullptr);
        EXPECT_EQ(component->SourceDocSite()->Document(), nullptr);
        EXPECT_EQ(component->SourceDocSite()->Path(), path);
    }
    EXPECT_TRUE(
        cursor.Saw("\t\tFailed to load document (" + path + ") for replacing document (0)."));
    EXPECT_TRUE(cursor.Saw("\tComponent (" + std::to_string(b1->UUID()) + ", " + b1->Path() +
                           ") is kept without its document (" + path + ")."));

    std::filesystem::rename(kept, path);
    ASSERT_TRUE(a->WalkthroughUpdateSubs());
    const QzModelDoc* loaded = b1->SourceDocSite()->Document();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(b2->SourceDocSite()->Document(), loaded);
    EXPECT_EQ(loaded->ListedBodies().size(), 1u);
}

}  // namespace
