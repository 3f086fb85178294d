// The key-point lists that 2D and 3D sketch curves share: lookup by kind and index, making and
// deleting them, their child index and text, and the defining and control key points of
// splines, fitted to new numbers and taken back from undo undoably. Lookups that find nothing
// answer null or 0; nothing throws.
#pragma once

#include "document/QzEntityParser.h"
#include "entity/QzEntity.h"
#include "entity/QzEntityRegistry.h"
#include "entity/QzTransactionDoc.h"
#include "kernel/QzModeler.h"
#include "sketch/QzGeom2d.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace QzKeyPoints {

// The first key point of the kind whose index is the given one, any index when it is negative.
template <class Point>
Point* Find(const std::vector<Point*>& points, QzPoint2dType_e kind, int index) {
    for (Point* point : points) {
        if (point != nullptr && point->getRefType() == kind &&
            (index < 0 || point->Index() == index)) {
            return point;
        }
    }
    return nullptr;
}

template <class Point>
void DeleteAll(std::vector<Point*>& points) {
    for (Point* point : points) {
        delete point;
    }
    points.clear();
}

// Deletes every key point and makes one of each kind, in order, referring to the curve.
template <class Point, class Curve>
void Replace(std::vector<Point*>& points, const std::vector<QzPoint2dType_e>& kinds, Curve* curve) {
    DeleteAll(points);
    for (QzPoint2dType_e kind : kinds) {
        points.push_back(new Point(kind, curve));
    }
}

// The 1-based place of child among the valid key points, with the type word, "#" and the place
// in text; 0 (text cleared) for anything else.
template <class Point>
int IndexOf(const std::vector<Point*>& points, const QzEntity* child, std::string* text) {
    if (text != nullptr) {
        text->clear();
    }
    const QzEntityType_e pointType = Point::ClassType();
    if (child == nullptr || child->GetEntityType() != pointType) {
        return 0;
    }
    int index = 0;
    for (const Point* point : points) {
        if (point == nullptr || !QzModeler::ValidEntity(point)) {
            continue;
        }
        ++index;
        if (point == child) {
            if (text != nullptr) {
                *text = QzEntityParser::TypeStr(pointType) + "#" + std::to_string(index);
            }
            return index;
        }
    }
    return 0;
}

// Offers each key point in order; true when one stopped the walk.
template <class Point>
bool Offer(const std::vector<Point*>& points, const std::function<bool(QzEntity*)>& callback) {
    for (Point* point : points) {
        if (callback(point)) {
            return true;
        }
    }
    return false;
}

// A spline's key points: start, on ... on, end for its defining points, then one feature point
// per control point.
inline std::vector<QzPoint2dType_e> SplineKinds(std::size_t defining, std::size_t controls) {
    std::vector<QzPoint2dType_e> kinds;
    for (std::size_t i = 0; i < defining; ++i) {
        kinds.push_back(i == 0                              ? QzPoint2d_CurveStart
                        : i + 1 == defining && defining > 1 ? QzPoint2d_CurveEnd
                                                            : QzPoint2d_CurveOn);
    }
    kinds.insert(kinds.end(), controls, QzPoint2d_CurveFeature);
    return kinds;
}

inline bool SameCoordinates(const zRPoint2<double>& a, const zRPoint2<double>& b) {
    return a.X() == b.X() && a.Y() == b.Y();
}

inline bool SameCoordinates(const zRPoint3<double>& a, const zRPoint3<double>& b) {
    return a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z();
}

// Gives the spline's key points their index among the defining or control points and their
// stored position there.
template <class Point, class Position>
void PlaceOnSpline(const std::vector<Point*>& keyPoints, const std::vector<Position>& points,
                   const std::vector<Position>& controls) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < keyPoints.size(); ++i) {
        const bool defining = i < n;
        keyPoints[i]->SetIndex(static_cast<int>(defining ? i : i - n));
        keyPoints[i]->setPosition(defining ? points[i] : controls[i - n]);
    }
}

// Moves the spline's key points onto its points and control points; false, nothing moved, when
// their numbers no longer fit. Key points already in place are left alone, so that a drag
// records only what moved.
template <class Point, class Position>
bool MoveOnSpline(const std::vector<Point*>& keyPoints, const std::vector<Position>& points,
                  const std::vector<Position>& controls) {
    if (keyPoints.size() != points.size() + controls.size()) {
        return false;
    }
    for (std::size_t i = 0; i < keyPoints.size(); ++i) {
        const Position& target = i < points.size() ? points[i] : controls[i - points.size()];
        if (!SameCoordinates(keyPoints[i]->getPosition(true), target)) {
            keyPoints[i]->setPosition(target);
        }
    }
    return true;
}

// A key point that a spline no longer has goes into the open transaction of the document, which
// keeps it for undo (or deletes it when it was made in that transaction); without one it is
// deleted.
template <class Point>
void Drop(Point* point, QzTransactionDoc* document) {
    if (document == nullptr || document->OpenTransaction() == nullptr ||
        !document->LogDelete(point)) {
        delete point;
    }
}

// Fits the spline's key points to points and control points whose numbers changed: a key point
// whose kind and index remain stays, with the constraints on it; the others are dropped and the
// missing ones made, recorded in the document's open transaction; then each takes its index and
// position.
template <class Point, class Curve, class Position>
void FitOnSpline(std::vector<Point*>& keyPoints, const std::vector<Position>& points,
                 const std::vector<Position>& controls, Curve* curve, QzTransactionDoc* document) {
    const std::vector<QzPoint2dType_e> kinds = SplineKinds(points.size(), controls.size());
    std::size_t defining = 0;
    while (defining < keyPoints.size() &&
           keyPoints[defining]->getRefType() != QzPoint2d_CurveFeature) {
        ++defining;
    }
    std::vector<Point*> fitted(kinds.size(), nullptr);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const bool isDefining = i < points.size();
        const std::size_t from = isDefining ? i : defining + (i - points.size());
        if ((isDefining ? i < defining : from < keyPoints.size()) && keyPoints[from] != nullptr &&
            keyPoints[from]->getRefType() == kinds[i]) {
            fitted[i] = keyPoints[from];
            keyPoints[from] = nullptr;
        }
    }
    for (Point* left : keyPoints) {
        if (left != nullptr) {
            Drop(left, document);
        }
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (fitted[i] == nullptr) {
            fitted[i] = new Point(kinds[i], curve);
            if (document != nullptr && document->OpenTransaction() != nullptr) {
                document->LogInsert(fitted[i]);
            }
        }
        const bool isDefining = i < points.size();
        fitted[i]->SetIndex(static_cast<int>(isDefining ? i : i - points.size()));
        const Position& target = isDefining ? points[i] : controls[i - points.size()];
        if (!SameCoordinates(fitted[i]->getPosition(true), target)) {
            fitted[i]->setPosition(target);
        }
    }
    keyPoints = std::move(fitted);
}

// Undo or redo gave a spline's held key points back: those that live and are not deleted become
// its key points; any other key point it had is dropped (into the transaction that records the
// undo, so that redo brings it back).
template <class Point>
void TakeHeld(std::vector<Point*>& keyPoints, const std::vector<Point*>& held,
              const std::vector<std::int64_t>& ids, QzTransactionDoc* document) {
    std::vector<Point*> taken;
    for (std::size_t i = 0; i < held.size() && i < ids.size(); ++i) {
        if (QzEntityRegistry::IsLive(held[i], ids[i]) && !held[i]->Undone()) {
            taken.push_back(held[i]);
        }
    }
    const std::unordered_set<Point*> kept(taken.begin(), taken.end());
    for (Point* point : keyPoints) {
        if (point != nullptr && kept.count(point) == 0 && !point->Undone()) {
            Drop(point, document);
        }
    }
    keyPoints = std::move(taken);
}

}  // namespace QzKeyPoints
