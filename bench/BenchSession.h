// A running kernel session with a fresh current partition for one benchmark program.
// Set-up failures surface as the first benchmarked call failing; nothing here throws.
#pragma once

#include "QzModel/PK.h"

#include <vector>

struct BenchSession {
    BenchSession() {
        PK_SESSION_start_o_t options;
        PK_SESSION_start(&options);
        PK_PARTITION_t partition = 0;
        PK_PARTITION_create_empty(&partition);
        PK_PARTITION_set_current(partition);
    }
    ~BenchSession() { PK_SESSION_stop(); }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;
};

// A plate of 100 x 100 x 2 with 394 holes of radius 1 on a 5-unit grid: 6 + 394 faces.
constexpr int kPlateHoles = 394;
inline double PlateHoleX(int hole) {
    return -47.5 + 5.0 * (hole % 20);
}
inline double PlateHoleY(int hole) {
    return -47.5 + 5.0 * (hole / 20);
}

inline PK_BODY_t FourHundredFaceBody() {
    PK_AXIS2_sf_t basis{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}};
    PK_BODY_t plate = 0;
    PK_BODY_create_solid_block(100, 100, 2, &basis, &plate);
    std::vector<PK_BODY_t> tools;
    for (int i = 0; i < kPlateHoles; ++i) {
        PK_AXIS2_sf_t at{{{PlateHoleX(i), PlateHoleY(i), -1}}, {{0, 0, 1}}, {{1, 0, 0}}};
        PK_BODY_t tool = 0;
        PK_BODY_create_solid_cyl(1.0, 4, &at, &tool);
        tools.push_back(tool);
    }
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_BODY_subtract_bodies(plate, static_cast<int>(tools.size()), tools.data(), &n, &bodies);
    PK_MEMORY_free(bodies);
    return plate;
}
