// Component bindings and their reference counts on the bound document. Nothing fails.
#include "assembly/QzDocReference.h"

#include "document/QzModelDoc.h"

QzDocSite::QzDocSite(QzModelDoc* document) : document_(document) {
    if (document != nullptr) {
        document->AddRef();
    }
}

QzDocSite::~QzDocSite() {
    if (QzModelDoc* document = Document()) {
        document->ReleaseRef();
    }
}

QzDocReference::QzDocReference(QzModelDoc* document, const zRXform& placement)
    : QzHasWeb3dObjId("DocReference"), placement_(placement) {
    if (document != nullptr) {
        site_ = std::make_unique<QzDocSite>(document);
    }
}
