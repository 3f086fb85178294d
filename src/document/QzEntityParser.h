// QzEntityParser: the words that entity text addresses and child index texts use for entity
// types. Stateless; an unknown type gives "unknown" and an unknown word gives type 0.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"

#include <string>

class VARNHOLT_API QzEntityParser {
public:
    // The lower-cased word of the type; "unknown" for 0, 41 and any code without a word.
    static std::string TypeStr(QzEntityType_e type);
    // The first type, in the fixed search order, whose word equals `word` or contains it;
    // 0 when none does. The word is compared as passed (callers lower-case it).
    static QzEntityType_e ParserType(const std::string& word);
};
