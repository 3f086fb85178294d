// Linear and circular patterns on a body from a list of instance transforms: some of its faces
// are patterned by the kernel, all of them by transformed copies of the body merged into it.
// Any refusal or failure answers false with the session as it was.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRXform.h"

#include <cstdint>
#include <vector>

// Repeats the faces under each instance transform relative to the base instance's. When
// instanceFaces is given and some faces were patterned, one list per instance is appended in
// instance order: the input faces for the base instance, the faces each other instance added.
// Refused for fewer than two transforms, no faces, a base index out of range or a face of
// another body. A transform the kernel cannot take (a shear, a zero scale) is left out.
VARNHOLT_API bool PatternFaces(int body, int count, const int* faces,
                               const std::vector<zRXform>& transforms, int baseIndex,
                               std::vector<std::vector<std::int64_t>>* instanceFaces);
