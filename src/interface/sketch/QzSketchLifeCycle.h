// The opening of a part's sketch environment for a new 2D sketch, shared by the begin requests:
// the sketch, its transaction (left open as the sketch's mark) and its first profile. A failure
// by exception leaves no sketch, no open transaction and no active sketch behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QzPart;
class QzSketch2d;

// Closes the environment of the part's active sketch, if any, keeping that sketch when the part
// lists it. Done before a new sketch's transaction opens, so that the transaction belongs to the
// new sketch and not to the undo step of the one closed.
void CloseActiveSketchEnvironment(QzPart& part);

// Makes the sketch the part's active sketch inside the new open transaction "Create 2d Sketch":
// the part lists it, its insertion is recorded, it gets its first profile and `finish` (may be
// empty) completes it inside the transaction. sketchId (may be null) receives its id. On an
// exception the transaction is aborted and the sketch dropped before the exception goes on.
bool BeginSketchEnvironment(QzPart& part, std::unique_ptr<QzSketch2d> sketch,
                            std::int64_t* sketchId,
                            const std::function<void(QzSketch2d&)>& finish = {});
