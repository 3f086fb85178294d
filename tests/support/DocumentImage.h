// The nothing-changed check for documents (system tests only): a canonical dump of a model
// document (its own facts and lists, every child entity with its aspects and property values,
// and the image of the document's kernel partition), taken before and after a statement and
// compared entry by entry.
#pragma once

#include "support/NothingChanged.h"

class QzModelDoc;

namespace vt {

// Entries: "document" (type, identifier, name, unit, saved facts, undo and redo lists, the open
// transaction, whether a feature is pending, listed bodies), "entity <id>" for each child in the
// document's enumeration order (a line of type, name, visibility, version, undone and reference
// geometry, then a line "property <n> <value type>: <value>" for each property in declaration
// order), then the document partition's entries prefixed "kernel ".
struct DocumentImage : Image {};

DocumentImage TakeDocumentImage(const QzModelDoc& document);

}  // namespace vt

// Runs the statement (anything after the document, commas allowed) and expects the document's
// image to be the same afterwards.
#define EXPECT_DOCUMENT_UNCHANGED(document, ...)                                                \
    do {                                                                                        \
        const QzModelDoc& vtDocumentImaged = (document);                                        \
        const ::vt::DocumentImage vtDocumentBefore = ::vt::TakeDocumentImage(vtDocumentImaged); \
        __VA_ARGS__;                                                                            \
        if (const ::testing::AssertionResult vtDocumentSame =                                   \
                ::vt::SameImage(vtDocumentBefore, ::vt::TakeDocumentImage(vtDocumentImaged),    \
                                "the document after `" #__VA_ARGS__ "`");                       \
            !vtDocumentSame)                                                                    \
            ADD_FAILURE() << vtDocumentSame.message();                                          \
    } while (false)
