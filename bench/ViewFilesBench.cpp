// View files of a 100k-triangle scene (a mesh with normals and uvs, its grid as edge lines, a
// body record with face and edge ranges): records to "model.js" and "geom.bin" through the
// writer, the same scene composed in memory only, and the floor: the same bytes written with
// plain fwrite. A refused or failed write stops the benchmark.
#include "SceneBundleWriter/JVRSceneBundleWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace ModelTransfer;

namespace {

// The cell count sets the range arithmetic below as well as the size: one row of cells is 224 * 2
// = 448 triangles, and also 448 line segments.
constexpr int kCells = 224;  // 224 x 224 quads: 100352 triangles

// Builds the scene bottom up and links its parts by text ids: nodes "4" and "5" name geometries
// "2" and "3", and the body names node "4" and both geometries. Changing an id means changing each
// place that repeats it.
std::unique_ptr<JVRModel> MakeGridModel() {
    auto model = std::make_unique<JVRModel>();
    model->root.uuid = "1";
    auto mesh = std::make_unique<JVRGeometry>();
    mesh->uuid = "2";
    mesh->vertexData = JVRVertexData::Make();
    auto edges = std::make_unique<JVRGeometry>();
    edges->uuid = "3";
    edges->kind = 1;
    edges->vertexData = JVRVertexData::Make();
    JVRVertexData& data = *mesh->vertexData;
    const int side = kCells + 1;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            // Dividing as float keeps the fraction; u and v run from 0 to 1 with both ends
            // included, because there is one more vertex than cells per side.
            const float u = float(column) / kCells, v = float(row) / kCells;
            data.positions.insert(data.positions.end(), {u * 0.1f, v * 0.1f, 0.01f * u * v});
            data.normals.insert(data.normals.end(), {0, 0, 1});
            data.uvs.insert(data.uvs.end(), {u, v});
        }
    }
    // The edge lines get their own copy of the positions, so the vertex numbers computed below are
    // valid in both geometries.
    edges->vertexData->positions = data.positions;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // Vertices are numbered row by row, 225 to a row. Row 1, column 2 gives a = 227, b =
            // 228, c = 452, d = 453, hence triangles (227, 228, 453) and (227, 453, 452), both
            // counter-clockwise seen from +z, in agreement with the normals.
            const std::uint32_t a = row * side + column, b = a + 1, c = a + side, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, b, d, a, d, c});
            // Each cell adds only the two segments that start at a, so neighbouring cells do not
            // repeat a shared line.
            edges->indices.insert(edges->indices.end(), {a, b, a, c});
        }
    }
    auto body = std::make_unique<JVRBrepBody>();
    body->nodeUuid = "4";
    body->faceGroups.push_back(std::make_unique<JVRFaceGroup>());
    body->faceGroups[0]->geometryId = "2";
    body->edgeGroups.push_back(std::make_unique<JVREdgeGroup>());
    body->edgeGroups[0]->geometryId = "3";
    for (int face = 0; face < kCells; ++face) {
        auto info = std::make_unique<JVRFaceInfo>();
        // Face ids run from -1 to -224 and edge ids from -10000 to -10223, so the two sets never
        // meet.
        info->id = -face - 1;
        info->first = face * kCells * 2;
        // The range includes its last index: face 0 covers 0 to 447, face 1 448 to 895, and face
        // 223 ends at 100351, the last triangle.
        info->last = info->first + kCells * 2 - 1;
        body->faceGroups[0]->infos.push_back(std::move(info));
        auto edge = std::make_unique<JVREdgeInfo>();
        edge->id = -face - 10000;
        edge->first = face * kCells * 2;
        edge->last = edge->first + kCells * 2 - 1;
        body->edgeGroups[0]->infos.push_back(std::move(edge));
    }
    auto node = std::make_unique<JVRObject>();
    node->uuid = "4";
    node->type = "Mesh";
    node->geometryId = "2";
    auto lines = std::make_unique<JVRObject>();
    lines->uuid = "5";
    lines->type = "LinePieces";
    lines->geometryId = "3";
    model->root.AddChild(std::move(node));
    model->root.AddChild(std::move(lines));
    // The mesh goes in first because the triangle counter reads geometries[0].
    model->geometries.push_back(std::move(mesh));
    model->geometries.push_back(std::move(edges));
    model->brepBodies.push_back(std::move(body));
    return model;
}

std::string BenchFolder() {
    // The process id keeps concurrent runs apart. Benchmarks in one process share the folder name,
    // so each creates the folder anew and removes it when done.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("varnholt-view-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void BM_ViewFilesThroughWriter(benchmark::State& state) {
    const auto model = MakeGridModel();
    const std::string folder = BenchFolder();
    for (auto _ : state) {
        if (!JVRSceneBundleWriter::WriteSceneBundleFilesVersionBufferChunksBvh(
                *model, folder, "model.js", "geom.bin", "", 4, 1, true, true, 60000, false)) {
            state.SkipWithError(JVRSceneBundleWriter::LastError().c_str());
            // Leaving the loop here still reaches the folder's removal below.
            break;
        }
    }
    state.counters["triangles"] = double(model->geometries[0]->indices.size() / 3);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ViewFilesThroughWriter)->Unit(benchmark::kMillisecond);

void BM_ViewFilesComposedInMemory(benchmark::State& state) {
    const auto model = MakeGridModel();
    JVRSceneBundle bundle;
    for (auto _ : state) {
        if (!JVRSceneBundleWriter::ComposeSceneBundle(*model, "geom.bin", true, true, bundle)) {
            state.SkipWithError(JVRSceneBundleWriter::LastError().c_str());
            break;
        }
        // Makes the composed buffer count as used, so the compiler cannot discard the work being
        // measured.
        benchmark::DoNotOptimize(bundle.buffer.data());
    }
}
BENCHMARK(BM_ViewFilesComposedInMemory)->Unit(benchmark::kMillisecond);

// The floor: the finished bytes written with fwrite to the same folder, no layout and no
// atomic replacement.
void BM_ViewFilesPlainBytes(benchmark::State& state) {
    const auto model = MakeGridModel();
    JVRSceneBundle bundle;
    // Composed once before the loop, so the timing covers only opening, writing and closing the
    // files.
    JVRSceneBundleWriter::ComposeSceneBundle(*model, "geom.bin", true, true, bundle);
    const std::string folder = BenchFolder();
    for (auto _ : state) {
        // The pairs hold pointers to the bundle's contents, so no bytes are copied inside the
        // timed loop.
        for (const auto& [name, bytes] :
             {std::pair{"/geom.bin", &bundle.buffer}, std::pair{"/model.js", &bundle.scene}}) {
            std::FILE* file = std::fopen((folder + name).c_str(), "wb");
            if (file == nullptr ||
                std::fwrite(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
                state.SkipWithError("plain write failed");
            }
            if (file != nullptr) {
                std::fclose(file);
            }
        }
    }
    // Both files count towards each iteration, which gives the throughput.
    state.SetBytesProcessed(state.iterations() *
                            int64_t(bundle.buffer.size() + bundle.scene.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ViewFilesPlainBytes)->Unit(benchmark::kMillisecond);

}  // namespace
