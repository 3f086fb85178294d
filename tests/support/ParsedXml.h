// An XML text parsed as a document file's reader parses it, for the tests of the XML writers and
// readers. Header-only (it needs src/), for the folders that link the system. A text the parser
// refuses leaves `parsed` false and no root.
#pragma once

#include "document/QzXmlFrame.h"

#include <string>
#include <vector>

namespace vt {

// A parsed text that keeps its buffer alive as long as the nodes that point into it.
struct ParsedXml {
    explicit ParsedXml(const std::string& text) : buffer(text.begin(), text.end()) {
        buffer.push_back('\0');
        parsed = ParseXmlText(xml, buffer.data(), text.size());
    }
    QzXmlNode* root() const { return xml.first_node(); }

    std::vector<char> buffer;
    QzXmlDocument xml;
    bool parsed = false;
};

}  // namespace vt
