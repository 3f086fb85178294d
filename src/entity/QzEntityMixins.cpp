// Time stamps of the time aspect, read from the system clock in whole seconds.
// Reading the clock cannot fail here.
#include "entity/QzEntityMixins.h"

#include <ctime>

std::int64_t QzHasTime::Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

QzHasTime::QzHasTime() : createTime_(Now()), modifyTime_(Now()), accessTime_(Now()) {}

bool QzHasTime::SetCreateTime(std::int64_t time) {
    createTime_ = time;
    return true;
}

bool QzHasTime::SetModifyTime(std::int64_t time) {
    modifyTime_ = time;
    return true;
}

bool QzHasTime::UpdateModifyTime() {
    return SetModifyTime(Now());
}

bool QzHasTime::SetAccessTime(std::int64_t time) {
    accessTime_ = time;
    return true;
}

bool QzHasTime::UpdateAccessTime() {
    return SetAccessTime(Now());
}

double QzHasTime::NoActiveSeconds() const {
    return static_cast<double>(Now() - accessTime_);
}
