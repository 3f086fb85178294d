// QzPart, the part document: a model document that also holds the part's sketches by id and
// the sketch environment, in which all editing of one sketch undoes as one step.
// Refusals answer false, 0 or null; nothing throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "document/QzModelDoc.h"

#include <cstdint>
#include <map>
#include <vector>

// The sketch folder defines it; the part holds sketches by record.
class QzSketchBase;
struct QzModelDocReadOptions;

class VARNHOLT_API QzPart : public QzModelDoc {
public:
    // Named "零件" (part).
    QzPart();
    ~QzPart() override;

    QZ_ENTITY_TYPE(QzEntityType_Part)

    static const char* DefaultName();

    // Enters the sketch under its id; false for null or an id already held. Records nothing.
    bool addSketch(QzSketchBase* sketch);
    // Whether the map holds this sketch; a pointer to a sketch that died is never followed.
    bool hasSketch(QzSketchBase* sketch) const;
    // Inside an open transaction the sketch stays in the map, undone; otherwise it is taken out
    // (and deleted with deleteIt).
    bool removeSketch(QzSketchBase* sketch, bool deleteIt);
    // Empties the map without deleting the sketches.
    void clearSketchMap();
    // Valid sketches in id order.
    std::vector<const QzSketchBase*> getValidSketches() const;

    // Opens the sketch environment for the sketch, closing another open one first (kept when it
    // is in the map). False for null or the sketch already active.
    bool activateSketchEnv(QzSketchBase* sketch);
    // Closes the environment: accept keeps the sketch and folds every transaction since it
    // opened into one undo step; otherwise the sketch is removed and those transactions aborted.
    bool deactivateSketchEnv(bool accept);
    QzSketchBase* getActiveSketch() const { return activeSketch_; }

    bool WalkthroughUpdateSubs() override;

    // The part's element: its content, its reference planes other than the base planes and its
    // sketches. Null, with a log line and both lists unchanged, for a part holding what its
    // XML cannot describe yet.
    rapidxml::xml_node<char>* CreateXMLNode(rapidxml::xml_document<char>& xml,
                                            rapidxml::xml_node<char>* parent,
                                            QzModelDocSaveOptions& options,
                                            QzUniqueList<const QzModelDoc*>& documents) override;
    // A new part read from a part element and entered in the options' map under its saved id;
    // null, with nothing it made left alive or in the map, when the element is not a readable
    // part.
    static QzPart* ParseXMLNode(const rapidxml::xml_node<char>* element,
                                QzModelDocReadOptions& options);
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;
    int IndexOfChild(const QzEntity* child, std::string* name) const override;

private:
    std::map<std::int64_t, QzEntityRecord<QzSketchBase>>::const_iterator FindSketch(
        const QzSketchBase* sketch) const;

    std::map<std::int64_t, QzEntityRecord<QzSketchBase>> sketches_;
    QzSketchBase* activeSketch_ = nullptr;
};
