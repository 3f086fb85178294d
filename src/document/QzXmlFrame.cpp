// The shared XML frame: guarded calls, the nesting check before parsing, printing, number texts,
// names and saved-id entries. A refused or unparsable text answers false with one log line.
#include "document/QzXmlFrame.h"

#include "entity/QzParam.h"
#include "kernel/QzLog.h"

#include "zRCommonBase/zRStringConverter.h"

#include <rapidxml_print.hpp>

#include <cstring>
#include <iterator>

namespace {

constexpr const char* kDeclaration = "xml version='1.0' encoding='utf-8'";

// The position just past the first occurrence of `mark` at or after `at`, or `end`.
const char* SkipPast(const char* at, const char* end, const char* mark) {
    const std::size_t length = std::strlen(mark);
    for (; at + length <= end; ++at) {
        if (std::memcmp(at, mark, length) == 0) {
            return at + length;
        }
    }
    return end;
}

bool StartsWith(const char* at, const char* end, const char* mark) {
    const std::size_t length = std::strlen(mark);
    return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, mark, length) == 0;
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A document type: up to its '>', skipping bracketed parts with their nesting, as the parser
// does.
const char* SkipDoctype(const char* at, const char* end) {
    int brackets = 0;
    for (; at < end; ++at) {
        if (*at == '[') {
            ++brackets;
        } else if (*at == ']' && brackets > 0) {
            --brackets;
        } else if (*at == '>' && brackets == 0) {
            return at + 1;
        }
    }
    return end;
}

// The markup that never nests: comments, CDATA, declarations, processing instructions and
// other "<!" nodes. Answers the position after it, or null when `at` starts none of them.
const char* SkipFlatMarkup(const char* at, const char* end) {
    if (StartsWith(at, end, "<?")) {
        return SkipPast(at + 2, end, "?>");
    }
    if (!StartsWith(at, end, "<!")) {
        return nullptr;
    }
    if (StartsWith(at, end, "<!--")) {
        return SkipPast(at + 4, end, "-->");
    }
    if (StartsWith(at, end, "<![CDATA[")) {
        return SkipPast(at + 9, end, "]]>");
    }
    if (StartsWith(at, end, "<!DOCTYPE") && at + 9 < end && IsXmlSpace(at[9])) {
        return SkipDoctype(at + 10, end);
    }
    return SkipPast(at + 2, end, ">");
}

// An element's start tag from its '<': the position after its '>' (quoted attribute values
// skipped whole) and whether it closed itself with "/>".
const char* SkipStartTag(const char* at, const char* end, bool& selfClosed) {
    selfClosed = false;
    char previous = 0;
    for (++at; at < end; ++at) {
        if (*at == '"' || *at == '\'') {
            const char* close = static_cast<const char*>(std::memchr(at + 1, *at, end - at - 1));
            at = close == nullptr ? end - 1 : close;
        } else if (*at == '>') {
            selfClosed = previous == '/';
            return at + 1;
        }
        previous = *at;
    }
    return end;
}

}  // namespace

void LogXmlError(const char* message) {
    LogLine(std::string("XML error. ") + (message != nullptr ? message : ""));
}

bool XmlNestingWithin(const char* text, std::size_t size, int limit) {
    if (text == nullptr) {
        return true;
    }
    // The parser stops at the first zero byte.
    const char* end = text + strnlen(text, size);
    int depth = 0;
    for (const char* at = text; at < end;) {
        if (*at != '<') {
            ++at;
        } else if (const char* after = SkipFlatMarkup(at, end)) {
            at = after;
        } else if (StartsWith(at, end, "</")) {
            depth = depth > 0 ? depth - 1 : 0;
            at = SkipPast(at + 2, end, ">");
        } else {
            if (++depth > limit) {
                return false;
            }
            bool selfClosed = false;
            at = SkipStartTag(at, end, selfClosed);
            if (selfClosed) {
                --depth;
            }
        }
    }
    return true;
}

bool ParseXmlText(QzXmlDocument& xml, char* text, std::size_t size) {
    if (text == nullptr) {
        return false;
    }
    if (!XmlNestingWithin(text, size, kQzXmlNestingLimit)) {
        LogXmlError("elements nested too deeply");
        return false;
    }
    return QzXmlGuarded(false, [&] {
        xml.parse<0>(text);
        return true;
    });
}

void AppendXmlDeclaration(QzXmlDocument& xml) {
    // The whole declaration is the node's name with an empty value, which the printer writes
    // with one space before "?>".
    xml.append_node(xml.allocate_node(rapidxml::node_pi, kDeclaration));
}

std::string PrintXmlText(const QzXmlDocument& xml) {
    std::string text;
    rapidxml::print(std::back_inserter(text), xml, 0);
    return text;
}

char* XmlString(QzXmlDocument& xml, const std::string& text) {
    return xml.allocate_string(text.c_str(), text.size() + 1);
}

QzXmlNode* AppendXmlElement(QzXmlDocument& xml, QzXmlNode* parent, const char* name,
                            const char* value) {
    QzXmlNode* element = xml.allocate_node(rapidxml::node_element, name, value);
    (parent != nullptr ? parent : &xml)->append_node(element);
    return element;
}

void AppendXmlAttribute(QzXmlDocument& xml, QzXmlNode* element, const char* name,
                        const std::string& value) {
    element->append_attribute(xml.allocate_attribute(name, XmlString(xml, value)));
}

std::string XmlIntegerText(std::int64_t value) {
    return std::to_string(value);
}

std::int64_t XmlReadInt64(const char* text) {
    return zRStringConverter::LeadingInt64(text);
}

int XmlReadInt(const char* text) {
    return zRStringConverter::LeadingInt32(text);
}

double XmlReadDouble(const char* text) {
    return zRStringConverter::LeadingDouble(text);
}

QzXmlNode* NextXmlElement(const QzXmlNode* node) {
    QzXmlNode* next = node != nullptr ? node->next_sibling() : nullptr;
    while (next != nullptr && next->type() != rapidxml::node_element) {
        next = next->next_sibling();
    }
    return next;
}

QzXmlNode* FirstXmlElement(const QzXmlNode* parent) {
    QzXmlNode* first = parent != nullptr ? parent->first_node() : nullptr;
    return first == nullptr || first->type() == rapidxml::node_element ? first
                                                                       : NextXmlElement(first);
}

const char* XmlTextOf(const QzXmlNode* node) {
    return node != nullptr ? node->value() : "";
}

const char* XmlTextOf(const QzXmlAttribute* attribute) {
    return attribute != nullptr ? attribute->value() : "";
}

std::string XmlNameText(const char* text) {
    const std::string name = text != nullptr ? text : "";
    if (zRStringConverter::IsValidUtf8(name)) {
        return name;
    }
    std::string converted;
    if (zRStringConverter::GbkToUtf8(name, converted)) {
        return converted;
    }
    return zRStringConverter::toUtf8(name);
}

void ForgetSavedIdEntries(QzSavedIdMap& savedIdMap,
                          const std::unordered_set<const QzEntity*>& entities) {
    if (entities.empty()) {
        return;
    }
    for (auto entry = savedIdMap.begin(); entry != savedIdMap.end();) {
        entry = entities.count(entry->second) != 0 ? savedIdMap.erase(entry) : std::next(entry);
    }
}
