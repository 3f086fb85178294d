// Example host of a constrained sketch, built against libVarnholt and its public header only:
// it draws a skewed closed loop of four lines from the origin and a circle inside it, makes the
// loop a rectangle and places the circle by constraints on the ids the requests answered,
// edits one length, ends the sketch and writes the part's view into "view-sketch", prints every
// solved key point beside the value expected, undoes and redoes the sketch, extrudes it with its
// view files, saves the part, restarts the engine, reopens the part, writes its view files and
// prints its feature count. Exits with 1 when a point is off by more than 1e-9, a request fails
// or the reopened part holds other than its one extrusion feature.
#include <Varnholt/QzWeb.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool ok = true;

bool Check(const char* step, bool answer) {
    std::printf("%-58s %s\n", step, answer ? "true" : "FALSE");
    ok = ok && answer;
    return answer;
}

int64_t Id(const char* step, int64_t id) {
    std::printf("%-58s %lld\n", step, static_cast<long long>(id));
    ok = ok && id != 0;
    return id;
}

std::string Text(int64_t id) {
    return std::to_string(static_cast<long long>(id));
}

// Constraint types of the interface.
constexpr int kHorizontal = 6;
constexpr int kVertical = 7;
constexpr int kDistance = 10;
constexpr int kHorizonDistance = 11;
constexpr int kVerticalDistance = 12;

struct Point {
    double x;
    double y;
};

void PrintFileSize(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::printf("%-58s %lld bytes\n", file.filename().c_str(),
                error ? -1LL : static_cast<long long>(size));
    ok = ok && !error;
}

void PrintViewFiles(const char* what, const std::filesystem::path& views) {
    std::printf("%-58s %s\n", what, views.c_str());
    for (const std::filesystem::path& file :
         {views / "0" / "model.js", views / "0" / "geom.bin", views / "Configurations.json"})
        PrintFileSize(file);
}

// The number of features in the reopened part's history: index 0 replays nothing and answers
// only the count, which must be 1, the extrusion.
void PrintReopenedFeatures() {
    int features = -1;
    QzWeb_ApplyFeature(1, nullptr, 0, &features, nullptr);
    std::printf("%-58s %d\n", "features of the reopened part (QzWeb_ApplyFeature)", features);
    ok = ok && features == 1;
}

// The sketch's profile (the rectangle less the circle) extruded 10 mm up with QzWeb_Extrude,
// its view files written into "view-extrusion" of the run folder; the part saved as
// "extruded.qzdoc" there, the engine stopped and started so that the file is read anew, the
// part opened again and its view files written into "view-reopened".
void ExtrudeSaveAndReopen(int64_t sketch) {
    const std::string sketchId = Text(sketch);
    const std::filesystem::path views = std::filesystem::absolute("view-extrusion");
    const double path[3] = {0, 0, 10};
    Check("QzWeb_Extrude the sketch by 10 mm, with views",
          QzWeb_Extrude(1, nullptr, sketchId.c_str(), 0, nullptr, path, views.c_str()));
    PrintViewFiles("view folder of the extrusion", views);

    const std::filesystem::path file = std::filesystem::absolute("extruded.qzdoc");
    Check("QzWeb_SaveFile extruded.qzdoc", QzWeb_SaveFile(1, nullptr, file.c_str()));
    PrintFileSize(file);
    Check("QzWeb_StopModeler", QzWeb_StopModeler(1, nullptr));
    Check("QzWeb_StartModeler (user 1)", QzWeb_StartModeler(1, nullptr));
    Check("QzWeb_OpenFile extruded.qzdoc",
          QzWeb_OpenFile(1, nullptr, file.c_str(), nullptr, nullptr) == 1);
    const std::filesystem::path reopened = std::filesystem::absolute("view-reopened");
    Check("QzWeb_Update3DViewData of the reopened part",
          QzWeb_Update3DViewData(1, nullptr, reopened.c_str()));
    PrintViewFiles("view folder of the reopened part", reopened);
    PrintReopenedFeatures();
}

}  // namespace

int main() {
    Check("QzWeb_StartModeler (user 1)", QzWeb_StartModeler(1, nullptr));
    // The XY plane, u along +X; millimetres, the default unit.
    const double plane[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    int64_t sketch = 0;
    Check("QzWeb_BeginSketch2dOnPlane (XY)",
          QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, "Plate", &sketch));

    // A parallelogram leaning off the axes; its first corner snaps to the sketch's origin. Each
    // line request keeps its drawn length as a dimension, so opposite sides are drawn equal.
    const double corners[4][3] = {{0, 0, 0}, {50, 4, 0}, {53, 34, 0}, {3, 30, 0}};
    int64_t sides[4];
    for (int i = 0; i < 4; ++i) {
        const std::string step = "QzWeb_CreateLine2d side " + std::to_string(i + 1);
        sides[i] = Id(step.c_str(),
                      QzWeb_CreateLine2d(1, nullptr, sketch, corners[i], corners[(i + 1) % 4]));
    }
    const double centre[3] = {20, 15, 0};
    const int64_t circle = Id("QzWeb_CreateCircle2dByCenterPoint r 6",
                              QzWeb_CreateCircle2dByCenterPoint(1, nullptr, sketch, centre, 6));

    const std::string side1 = Text(sides[0]), side2 = Text(sides[1]), side3 = Text(sides[2]),
                      side4 = Text(sides[3]), disc = Text(circle);
    Id("Horizontal on side 1",
       QzWeb_CreateConstraint2d(1, nullptr, side1.c_str(), nullptr, kHorizontal, nullptr, nullptr));
    Id("Vertical on side 2",
       QzWeb_CreateConstraint2d(1, nullptr, side2.c_str(), nullptr, kVertical, nullptr, nullptr));
    Id("Horizontal on side 3",
       QzWeb_CreateConstraint2d(1, nullptr, side3.c_str(), nullptr, kHorizontal, nullptr, nullptr));
    Id("Vertical on side 4",
       QzWeb_CreateConstraint2d(1, nullptr, side4.c_str(), nullptr, kVertical, nullptr, nullptr));
    // The sides and the circle already hold their drawn size: a second Distance on them is a
    // duplicate, which the request refuses with 0.
    Check("Distance on side 1 refused as a duplicate",
          QzWeb_CreateConstraint2d(1, nullptr, side1.c_str(), nullptr, kDistance, "60", nullptr) ==
              0);
    Check(
        "Distance on the circle refused as a duplicate",
        QzWeb_CreateConstraint2d(1, nullptr, disc.c_str(), nullptr, kDistance, "5", nullptr) == 0);
    // The centre from the origin, through the circle alone.
    const int64_t across = Id("HorizonDistance 20 on the circle",
                              QzWeb_CreateConstraint2d(1, nullptr, disc.c_str(), nullptr,
                                                       kHorizonDistance, "20", nullptr));
    Id("VerticalDistance 12 on the circle",
       QzWeb_CreateConstraint2d(1, nullptr, disc.c_str(), nullptr, kVerticalDistance, "12",
                                nullptr));
    const std::string acrossId = Text(across);
    Check("QzWeb_EditConstraint2d HorizonDistance to 25",
          QzWeb_EditConstraint2d(1, nullptr, acrossId.c_str(), 25, nullptr) == 1);
    Check("QzWeb_ResolveSketchConstraint2ds",
          QzWeb_ResolveSketchConstraint2ds(1, nullptr, nullptr) == 1);
    Check("QzWeb_EndSketch", QzWeb_EndSketch(1, nullptr, sketch, nullptr));
    // The part's view with the ended sketch, its symbols and dimensions (scripts/run-example
    // prints what it shows).
    Check("QzWeb_Update3DViewData view-sketch", QzWeb_Update3DViewData(1, nullptr, "view-sketch"));

    // The key points: re-open the sketch for its count, then read them.
    const std::string sketchId = Text(sketch);
    int count = 0;
    Check("QzWeb_BeginEditSketch",
          QzWeb_BeginEditSketch(1, nullptr, sketchId.c_str(), &count, nullptr, nullptr));
    Check("QzWeb_EndSketch", QzWeb_EndSketch(1, nullptr, sketch, nullptr));
    std::vector<double> xyz(3 * static_cast<std::size_t>(count > 0 ? count : 0));
    Check("QzWeb_GetSketchKeyPoints",
          QzWeb_GetSketchKeyPoints(1, nullptr, sketchId.c_str(), static_cast<int>(xyz.size()),
                                   xyz.data()));

    // The sketch's axis lines (50 mm each way) with the origin, then the rectangle the loop
    // becomes: the first corner stays at the origin, the sides keep their lengths, the circle's
    // centre sits 25 across and 12 up.
    const double a = std::hypot(50.0, 4.0);
    const double b = std::hypot(3.0, 30.0);
    const std::vector<Point> expected = {{-50, 0},   {50, 0},    {0, -50},   {0, 50}, {0, 0},
                                         {a / 2, 0}, {a, 0},     {a, b / 2}, {a, b},  {a / 2, b},
                                         {0, b},     {0, b / 2}, {25, 12}};
    std::printf("\n%-4s %-34s %s\n", "#", "solved (x, y, z) in mm", "expected");
    for (int i = 0; i < count; ++i) {
        const double x = xyz[3 * i], y = xyz[3 * i + 1], z = xyz[3 * i + 2];
        const Point* match = nullptr;
        for (const Point& p : expected)
            if (std::fabs(p.x - x) <= 1e-9 && std::fabs(p.y - y) <= 1e-9 && std::fabs(z) <= 1e-9)
                match = &p;
        if (match != nullptr) {
            std::printf("%-4d (%.9f, %.9f, %.9f)   (%.9f, %.9f, 0)\n", i + 1, x, y, z, match->x,
                        match->y);
        } else {
            std::printf("%-4d (%.9f, %.9f, %.9f)   none within 1e-9\n", i + 1, x, y, z);
        }
        ok = ok && match != nullptr;
    }
    std::printf("\n");

    int counts[2] = {0, 0};
    Check("QzWeb_UndoRedo undo", QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    std::printf("%-58s %d undo, %d redo before\n", "", counts[0], counts[1]);
    Check("QzWeb_UndoRedo redo", QzWeb_UndoRedo(1, nullptr, 2, counts, nullptr));
    std::printf("%-58s %d undo, %d redo before\n", "", counts[0], counts[1]);
    ExtrudeSaveAndReopen(sketch);
    Check("QzWeb_StopModeler", QzWeb_StopModeler(1, nullptr));
    std::printf("%s\n", ok ? "sketch example: all points as expected" : "sketch example: FAILED");
    return ok ? 0 : 1;
}
