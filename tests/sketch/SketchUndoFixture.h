// The fixture of the sketch-geometry undo tests: a part with one sketch and one profile on an
// engine session, and the curve-request way of adding a curve in a transaction of its own.
// Failed steps are reported as test failures.
#pragma once

#include "document/QzPart.h"
#include "sketch/QzSketchBase.h"

#include "support/KernelSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

template <class Sketch, class Profile>
class SketchUndoTest : public vt::KernelSessionTest {
protected:
    vt::KernelSessionOptions Options() const override {
        return {vt::Deltas::Engine, true, /*engineObject=*/true};
    }
    void SetUp() override {
        KernelSessionTest::SetUp();
        part = std::make_unique<QzPart>();
        sketch = new Sketch();
        ASSERT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        profile = new Profile();
        ASSERT_TRUE(sketch->addProfile(profile));
    }
    void TearDown() override {
        part.reset();
        KernelSessionTest::TearDown();
    }

    // The curve joins the sketch as a curve request adds it.
    template <class Curve>
    Curve* Add(Curve* curve) {
        part->BeginTransaction("Add");
        EXPECT_TRUE(profile->addElement(curve));
        if constexpr (std::is_same_v<Sketch, QzSketch2d>)
            EXPECT_TRUE(curve->setOwningSketch2d(sketch));
        else
            EXPECT_TRUE(curve->setOwner(sketch));
        part->EndTransaction();
        return curve;
    }

    template <class Edit>
    void InTransaction(const char* name, Edit edit) {
        part->BeginTransaction(name);
        edit();
        part->EndTransaction();
    }

    std::unique_ptr<QzPart> part;
    Sketch* sketch = nullptr;
    Profile* profile = nullptr;
};
