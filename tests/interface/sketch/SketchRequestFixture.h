// The fixture of the sketch request tests: the engine with user 1 on its first part, the log
// lines a request writes (without the active-document lines), sketches begun through the
// exported requests and bodies listed in the part. Failed steps are reported as test failures.
#pragma once

#include <Varnholt/QzWeb.h>

#include "document/QzPart.h"
#include "document/QzRefGeometry.h"
#include "interface/FrameTestSupport.h"
#include "kernel/QzModeler.h"
#include "sketch/QzSketchBase.h"

#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vt {

// The lines written since the cursor, without the lines of the active-document lookup.
inline std::vector<std::string> RequestLines(const LogCursor& cursor) {
    std::vector<std::string> lines = cursor.NewLines();
    std::erase_if(lines, [](const std::string& line) {
        return line.rfind("\tCurrent active doc is:", 0) == 0;
    });
    return lines;
}

inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SketchRequestTest : public StartedEngineTest {
public:
    QzPart* Part() const { return static_cast<QzPart*>(QzModeler::ActiveModelDoc(1)); }

    // The base reference planes: 0 XY, 1 YZ, 2 XZ.
    std::string PlaneId(int index) const {
        return std::to_string(Part()->getBaseRefPlanes().at(index)->UUID());
    }

    std::int64_t BeginOnPlane(int index) const {
        std::int64_t id = 0;
        EXPECT_TRUE(QzWeb_BeginSketch2dOnRefPlane(1, nullptr, PlaneId(index).c_str(), &id));
        return id;
    }

    static QzSketch2d* Sketch2d(std::int64_t id) {
        QzEntity* entity = QzModeler::GetQzEntity(id);
        return entity != nullptr && entity->IsKindOf(QzEntityType_Sketch2d)
                   ? static_cast<QzSketch2d*>(entity)
                   : nullptr;
    }

    // A body made in the part's partition and listed in the part.
    cvBody ListedBody(PK_BODY_t (*make)()) const {
        const PartitionSwitch restore = Part()->Partition().MakeCurrent();
        const cvBody body = make();
        EXPECT_TRUE(Part()->AddBody(body));
        return body;
    }

    // Makes `document` the active document of user 1 (the engine deletes it).
    static void Activate(QzModelDoc* document) {
        ASSERT_TRUE(QzModeler::SwitchActiveModelDoc(1, document));
    }
};

}  // namespace vt
