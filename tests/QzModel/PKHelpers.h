// Small helpers of the modelling layer's tests: PK answers as vectors, masses, integer
// attributes. A PK call that fails inside a helper fails the test.
#pragma once

#include "QzModel/PK.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace vt {

using Tags = std::vector<PK_ENTITY_t>;

// Takes ownership of a kernel array.
inline Tags TakeArray(int n, PK_ENTITY_t* array) {
    Tags tags(array, array + n);
    PK_MEMORY_free(array);
    return tags;
}

template <class Ask>
Tags AskList(Ask ask, PK_ENTITY_t owner) {
    int n = -1;
    PK_ENTITY_t* array = nullptr;
    EXPECT_EQ(ask(owner, &n, &array), PK_ERROR_no_errors);
    return TakeArray(n, array);
}

inline double Amount(PK_TOPOL_t topol) {
    double amount = -1;
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 0.9999, nullptr, &amount, nullptr, nullptr,
                                       nullptr, nullptr),
              PK_ERROR_no_errors);
    return amount;
}

// An attribute definition with one integer field owned by faces, edges and bodies.
inline PK_ATTDEF_t IntAttdef(const char* name) {
    return MakeAttdef(name, {PK_CLASS_face, PK_CLASS_edge, PK_CLASS_body},
                      PK_ATTRIB_field_integer_c);
}

inline PK_ATTRIB_t SetInt(PK_ENTITY_t owner, PK_ATTDEF_t attdef, int value) {
    PK_ATTRIB_t attrib = 0;
    EXPECT_EQ(PK_ATTRIB_create_empty(owner, attdef, &attrib), PK_ERROR_no_errors);
    EXPECT_EQ(PK_ATTRIB_set_ints(attrib, 0, 1, &value), PK_ERROR_no_errors);
    return attrib;
}

// Field 0 of the entity's first attribute of the definition; -1 when it has none.
inline int FirstInt(PK_ENTITY_t owner, PK_ATTDEF_t attdef) {
    PK_ATTRIB_t attrib = 0;
    if (PK_ENTITY_ask_first_attrib(owner, attdef, &attrib) != PK_ERROR_no_errors || attrib == 0)
        return -1;
    int value = -1;
    if (PK_ATTRIB_ask_nth_int(attrib, 0, 0, &value) != PK_ERROR_no_errors)
        return -1;
    return value;
}

}  // namespace vt
