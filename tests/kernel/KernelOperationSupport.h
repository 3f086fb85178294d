// Small helpers of the kernel-operation tests: the kernel journal of one stretch of a test, the
// configured modeller for one scope, sheets and bodies the shape factory does not make, the
// bodies of a partition, the entities an operation left outside its body and option-block bytes. A
// helper that cannot do its work fails the test.
#pragma once

#include "kernel/QzEngineConfig.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"
#include "support/NothingChanged.h"
#include "support/TempDirectory.h"
#include "support/TextLines.h"

#include "QzModel/PK.h"
#include "QzModel/QzModelLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vt {

// Writes the kernel journal into a file of its own from construction until Lines() is asked.
class JournalRecorder {
public:
    JournalRecorder() {
        const std::string path = (folder_ / "kernel.journal").string();
        path_ = path;
        const std::u16string wide(path.begin(), path.end());
        EXPECT_NE(InitializeQzModelLog(wide.c_str()), 0);
    }
    ~JournalRecorder() { CloseQzModelLog(); }
    JournalRecorder(const JournalRecorder&) = delete;
    JournalRecorder& operator=(const JournalRecorder&) = delete;

    // Closes the journal and answers its lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) {
        CloseQzModelLog();
        std::vector<std::string> found;
        for (const std::string& line : LinesOf(TempDirectory::readFile(path_)))
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

private:
    TempDirectory folder_;
    std::string path_;
};

// The engine configured for another modeller while the scope lasts.
class ModellerTypeScope {
public:
    explicit ModellerTypeScope(QzEngineConfig::QZ_GM_EngineType type)
        : saved_(QzEngineConfig::gsGMEngineTye) {
        QzEngineConfig::gsGMEngineTye = type;
    }
    ~ModellerTypeScope() { QzEngineConfig::gsGMEngineTye = saved_; }
    ModellerTypeScope(const ModellerTypeScope&) = delete;
    ModellerTypeScope& operator=(const ModellerTypeScope&) = delete;

private:
    QzEngineConfig::QZ_GM_EngineType saved_;
};

// A sheet on the plane z = `z` over the box of plane parameters (x low, y low, x high, y high).
inline PK_BODY_t PlaneSheet(double z, PK_UVBOX_t box) {
    PK_PLANE_sf_t form{{{{0, 0, z}}, {{0, 0, 1}}, {{1, 0, 0}}}};
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&form, &plane), PK_ERROR_no_errors);
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_SURF_make_sheet_body(plane, box, &body), PK_ERROR_no_errors);
    return body;
}

// The upper half of a sphere of radius r about the origin, as a sheet: one laminar edge.
inline PK_BODY_t HemisphereSheet(double r) {
    PK_SPHERE_sf_t form{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, r};
    PK_SPHERE_t sphere = 0;
    EXPECT_EQ(PK_SPHERE_create(&form, &sphere), PK_ERROR_no_errors);
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_SURF_make_sheet_body(sphere, PK_UVBOX_t{{0, 0, 2 * M_PI, M_PI / 2}}, &body),
              PK_ERROR_no_errors);
    return body;
}

inline PK_BODY_t SolidSphere(double r) {
    PK_AXIS2_sf_t basis{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_sphere(r, &basis, &body), PK_ERROR_no_errors);
    return body;
}

inline std::vector<PK_BODY_t> BodiesOf(PK_PARTITION_t partition) {
    cvEntArray<cvBody> bodies;
    EXPECT_EQ(PK_PARTITION_ask_bodies(partition, bodies.CountOut(), bodies.DataOut()),
              PK_ERROR_no_errors);
    return std::vector<PK_BODY_t>(bodies.begin(), bodies.end());
}

inline std::vector<PK_FACE_t> FacesOf(PK_BODY_t body) {
    cvEntArray<cvFace> faces;
    EXPECT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    return std::vector<PK_FACE_t>(faces.begin(), faces.end());
}

inline std::vector<PK_EDGE_t> EdgesOf(PK_BODY_t body) {
    cvEntArray<cvEdge> edges;
    EXPECT_EQ(PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    return std::vector<PK_EDGE_t>(edges.begin(), edges.end());
}

// The face of the body whose outward normal at its centre is closest to the direction.
inline PK_FACE_t FaceFacing(PK_BODY_t body, double x, double y, double z) {
    PK_FACE_t best = 0;
    double bestDot = -2;
    for (PK_FACE_t face : FacesOf(body)) {
        zRPoint3<double> point;
        zRVector3<double> normal;
        if (!GetFacePointAndNormal(face, point, normal))
            continue;
        const double dot = normal.X() * x + normal.Y() * y + normal.Z() * z;
        if (dot > bestDot) {
            bestDot = dot;
            best = face;
        }
    }
    EXPECT_NE(best, 0);
    return best;
}

// The entities alive in the partition now that were not in `before` and are not part of the
// body's own image: what an operation that made or changed the body left lying about.
inline std::set<PK_ENTITY_t> NewEntitiesOutside(const PartitionImage& before, PK_BODY_t body) {
    const std::vector<PK_ENTITY_t> was = before.LiveTags();
    std::set<PK_ENTITY_t> outside;
    for (PK_ENTITY_t tag : TakePartitionImage(before.partition).LiveTags())
        if (!std::binary_search(was.begin(), was.end(), tag))
            outside.insert(tag);
    for (const ImageEntry& entry : TakeBodyImage(body).entries)
        if (entry.name.rfind("tag ", 0) == 0)
            outside.erase(std::atoi(entry.name.c_str() + 4));
    return outside;
}

// The value of type T at a byte position of an option block.
template <class T, class Block>
T BlockValue(const Block& block, std::size_t offset) {
    T value{};
    std::memcpy(&value, reinterpret_cast<const char*>(&block) + offset, sizeof(T));
    return value;
}

// One expected member of an option block: its byte position and value, as an int token, a
// one-byte logical or a double.
struct BlockMember {
    enum Kind {
        Token,
        Logical,
        Double
    } kind;
    std::size_t offset;
    double value;
};

template <class Block>
::testing::AssertionResult BlockHas(const Block& block, const std::vector<BlockMember>& members) {
    for (const BlockMember& m : members) {
        double actual = 0;
        switch (m.kind) {
            case BlockMember::Token:
                actual = BlockValue<int>(block, m.offset);
                break;
            case BlockMember::Logical:
                actual = BlockValue<unsigned char>(block, m.offset);
                break;
            case BlockMember::Double:
                actual = BlockValue<double>(block, m.offset);
                break;
        }
        if (actual != m.value)
            return ::testing::AssertionFailure()
                   << "byte " << m.offset << " holds " << actual << ", expected " << m.value;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vt
