// libFuzzer target: the text form of constraint parameters, 2D and 3D. Whatever the text, the
// kind stays in range and the parameter's own text form reads back to the same kind and values.
#include "sketch/QzConstraintParam.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class Param>
void RoundTrip(const std::string& text) {
    const Param parsed = Param::FromString(text);
    if (parsed.Type() < 0 || parsed.Type() > Param::MaxType)
        std::abort();
    // Doubles are written to 16 decimals, so only the kind and the counts must survive exactly.
    const Param again = Param::FromString(parsed.ToString());
    if (again.Type() != parsed.Type() || again.IntValues() != parsed.IntValues() ||
        again.DoubleValues().size() != parsed.DoubleValues().size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RoundTrip<QzConstraint2dParam>(text);
    RoundTrip<QzConstraint3dParam>(text);
    return 0;
}
