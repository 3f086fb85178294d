// The part document: its sketch map, the sketch environment over the document's transactions,
// and the child walk and index extended to sketches. Refusals answer false or 0.
#include "document/QzPart.h"

#include "document/QzEntityParser.h"
#include "sketch/QzSketchBase.h"

#include <algorithm>

namespace {
constexpr const char* kPartName = "零件";
}  // namespace

QzPart::QzPart() {
    SetDocType(QzModelDocType_Part);
    SetName(kPartName);
}

QzPart::~QzPart() {
    activeSketch_ = nullptr;
    for (auto& [id, sketch] : sketches_) {
        delete sketch.LiveOrNull();
    }
    sketches_.clear();
}

const char* QzPart::DefaultName() {
    return kPartName;
}

bool QzPart::addSketch(QzSketchBase* sketch) {
    if (sketch == nullptr || sketches_.count(sketch->UUID()) != 0) {
        return false;
    }
    sketches_.emplace(sketch->UUID(), QzEntityRecord<QzSketchBase>(sketch));
    sketch->updateWeb3dObjId(this);
    return true;
}

// Looked up by pointer and recorded id, so that a pointer to a sketch that died is answered
// without being followed and a new sketch at its address is not taken for it.
std::map<std::int64_t, QzEntityRecord<QzSketchBase>>::const_iterator QzPart::FindSketch(
    const QzSketchBase* sketch) const {
    return std::find_if(sketches_.begin(), sketches_.end(),
                        [sketch](const auto& entry) { return entry.second.Is(sketch); });
}

bool QzPart::hasSketch(QzSketchBase* sketch) const {
    return sketch != nullptr && FindSketch(sketch) != sketches_.end();
}

bool QzPart::removeSketch(QzSketchBase* sketch, bool deleteIt) {
    if (sketch == nullptr) {
        return false;
    }
    auto found = FindSketch(sketch);
    if (found == sketches_.end()) {
        return false;
    }
    // Only a live sketch is found, so following the pointer is safe.
    sketch->SetOwnerDoc(this);
    if (OpenTransaction() != nullptr && LogDelete(sketch)) {
        return true;
    }
    sketches_.erase(found);
    if (deleteIt) {
        if (activeSketch_ == sketch) {
            activeSketch_ = nullptr;
        }
        delete sketch;
    }
    return true;
}

void QzPart::clearSketchMap() {
    sketches_.clear();
}

std::vector<const QzSketchBase*> QzPart::getValidSketches() const {
    std::vector<const QzSketchBase*> valid;
    for (const auto& [id, sketch] : sketches_) {
        if (sketch.Valid()) {
            valid.push_back(sketch.Get());
        }
    }
    return valid;
}

bool QzPart::activateSketchEnv(QzSketchBase* sketch) {
    if (sketch == nullptr || sketch == activeSketch_) {
        return false;
    }
    if (activeSketch_ != nullptr) {
        deactivateSketchEnv(hasSketch(activeSketch_));
    }
    activeSketch_ = sketch;
    SetActiveSketchTransactionId(RecentTransaction());
    return true;
}

bool QzPart::deactivateSketchEnv(bool accept) {
    if (activeSketch_ == nullptr) {
        return true;
    }
    QzSketchBase* sketch = activeSketch_;
    const int mark = ActiveSketchTransactionId();
    _EndTransaction(1, false);
    if (accept) {
        if (!hasSketch(sketch)) {
            addSketch(sketch);
        }
        TransparentTransactionsAfter(mark);
    } else {
        // No transaction is open now, so the sketch is taken out and deleted for good; the
        // abort then finds it unregistered and leaves it alone.
        removeSketch(sketch, true);
        AbortTransactionsFrom(mark, false);
    }
    activeSketch_ = nullptr;
    SetActiveSketchTransactionId(0);
    return true;
}

bool QzPart::WalkthroughUpdateSubs() {
    QzModelDoc::WalkthroughUpdateSubs();
    for (const auto& [id, sketch] : std::map(sketches_)) {
        if (sketch.Valid()) {
            sketch.Get()->SetOwnerDoc(this);
            sketch.Get()->WalkthroughUpdateSubs();
        }
    }
    return true;
}

bool QzPart::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                               QzEntity* parent) const {
    if (QzModelDoc::EnumerateChildren(type, callback, parent)) {
        return true;
    }
    if (type != QzEntityType_Entity && type != QzEntityType_Sketch2d &&
        type != QzEntityType_Sketch3d) {
        return false;
    }
    for (const auto& [id, sketch] : sketches_) {
        if (sketch.Valid() && sketch.Get()->IsKindOf(type) && callback(sketch.Get())) {
            return true;
        }
    }
    return false;
}

int QzPart::IndexOfChild(const QzEntity* child, std::string* name) const {
    if (name != nullptr) {
        name->clear();
    }
    if (child == nullptr) {
        return 0;
    }
    if (const int index = QzModelDoc::IndexOfChild(child, name); index != 0) {
        return index;
    }
    const QzEntityType_e type = child->GetEntityType();
    if (type != QzEntityType_Sketch2d && type != QzEntityType_Sketch3d) {
        return 0;
    }
    int count = 0;
    for (const auto& [id, sketch] : sketches_) {
        if (!sketch.Valid() || !sketch.Get()->IsKindOf(type)) {
            continue;
        }
        ++count;
        if (sketch.Is(child)) {
            if (name != nullptr) {
                *name = QzEntityParser::TypeStr(type) + "#" + std::to_string(count);
            }
            return count;
        }
    }
    return 0;
}
