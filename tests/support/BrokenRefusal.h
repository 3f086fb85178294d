// A refusal broken on purpose, for the tests of the nothing-changed checks only: while it lives,
// every refused PK call also runs a sabotage (one attribute or one property changed) from the
// error handler, which a failing call reaches before it returns its code. Nothing here fails.
#pragma once

#include "QzModel/PK.h"

#include <functional>
#include <utility>

namespace vt {

// The error handler it replaces comes back when it goes.
class BrokenRefusal {
public:
    explicit BrokenRefusal(std::function<void()> sabotage) {
        sabotage_ = std::move(sabotage);
        PK_ERROR_ask_callbacks(&previous_);
        PK_ERROR_frustrum_t hook;
        hook.handler_fn = Sabotage;
        PK_ERROR_register_callbacks(hook);
    }
    ~BrokenRefusal() {
        PK_ERROR_register_callbacks(previous_);
        sabotage_ = nullptr;
    }
    BrokenRefusal(const BrokenRefusal&) = delete;
    BrokenRefusal& operator=(const BrokenRefusal&) = delete;

private:
    static PK_ERROR_code_t Sabotage(PK_ERROR_sf_t* error) {
        if (sabotage_)
            sabotage_();
        return error->code;
    }
    static inline std::function<void()> sabotage_;
    PK_ERROR_frustrum_t previous_;
};

}  // namespace vt
