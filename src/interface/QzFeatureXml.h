// The element of a recorded feature in a document file's XML text: its name and visibility, its
// operation id and its request record as hexadecimal text. The writer answers null for a feature
// that is not valid; the reader answers null, having made nothing and logged a line, for an
// element that cannot be made into a feature again.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzXmlFrame.h"

class QzFeature;

// "apiId" and "feature_data" under the feature's entity element.
VARNHOLT_API QzXmlNode* WriteFeatureElement(QzXmlDocument& xml, QzXmlNode* parent,
                                            const QzFeature* feature);
// A new feature with status 0 and no owner, not yet in any document, entered in the map under
// the element's saved id. The record is only checked to be hexadecimal text: its bytes are the
// replay's to decode, and an operation id the replay does not know is kept for it to refuse.
VARNHOLT_API QzFeature* ReadFeatureElement(const QzXmlNode* element, QzSavedIdMap& savedIds);
