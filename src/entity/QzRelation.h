// Relations between entities, kept for the exported interface; nothing in the system makes
// or follows them, so every operation of QzRelationValue answers 0 and changes nothing.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <vector>

class VARNHOLT_API QzRelation {
public:
    virtual ~QzRelation() = default;
    virtual int Evaluate() = 0;
    virtual int Disconnect() = 0;
};

class VARNHOLT_API QzRelationValue {
public:
    int connectRelation(QzRelation*) { return 0; }
    int disconnectRelation(QzRelation*) { return 0; }
    int disconnectAllRelations() { return 0; }
    int getRelationsCount() const { return 0; }

private:
    std::vector<QzRelation*> relations_;
};
