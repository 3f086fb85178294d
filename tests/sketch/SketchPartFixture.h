// The fixture of the sketch-model tests: a part of its own on an engine session, and 2D sketches
// that belong to it. A sketch the part refuses is reported as a test failure.
#pragma once

#include "document/QzPart.h"
#include "sketch/QzSketchBase.h"

#include "support/KernelSession.h"

#include <gtest/gtest.h>

#include <memory>

class SketchPartTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
    }
    void TearDown() override {
        part.reset();
        EngineSessionTest::TearDown();
    }

    // A 2D sketch that belongs to the part.
    QzSketch2d* NewSketch() {
        auto* sketch = new QzSketch2d();
        EXPECT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        return sketch;
    }

    std::unique_ptr<QzPart> part;
};
