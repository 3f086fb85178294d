// The frame every XML writer and reader of a document file shares: the guarded call that turns
// a parser error into one "XML error. " log line, the bounded parse and the print of the whole
// text, the number and name forms, and the saved-id entries a reader makes and takes back.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

class QzEntity;

using QzXmlDocument = rapidxml::xml_document<char>;
using QzXmlNode = rapidxml::xml_node<char>;
using QzXmlAttribute = rapidxml::xml_attribute<char>;
using QzSavedIdMap = std::map<std::int64_t, QzEntity*>;

// Deeper nesting than this is refused before parsing: the parser recurses once per level, and a
// document file's own text stays below 20 levels.
inline constexpr int kQzXmlNestingLimit = 128;

VARNHOLT_API void LogXmlError(const char* message);

// Runs body() and answers its result; a parser error is logged as "XML error. " and its message,
// any other exception is swallowed, and both answer `failure`. Readers hold what they begin to
// make by owning pointers, so that the unwinding deletes it.
template <class Body, class Result>
Result QzXmlGuarded(Result failure, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const rapidxml::parse_error& error) {
        LogXmlError(error.what());
    } catch (...) {
    }
    return failure;
}

// Whether no element of the text nests deeper than `limit`. It follows the parser's reading of
// tags, comments, declarations, CDATA and document types, and counts every element start the
// parser could recurse into, so it never answers a smaller depth than the parser would reach.
VARNHOLT_API bool XmlNestingWithin(const char* text, std::size_t size, int limit);

// Checks the nesting, then parses the zero-terminated text in place with flags 0. False after a
// refusal or a parser error, each logged as an "XML error. " line.
VARNHOLT_API bool ParseXmlText(QzXmlDocument& xml, char* text, std::size_t size);

// The declaration node "xml version='1.0' encoding='utf-8'" appended to the XML document.
VARNHOLT_API void AppendXmlDeclaration(QzXmlDocument& xml);
// The whole text as rapidxml::print writes it with flags 0.
VARNHOLT_API std::string PrintXmlText(const QzXmlDocument& xml);

// Element and attribute texts, copied into the XML document's pool.
VARNHOLT_API char* XmlString(QzXmlDocument& xml, const std::string& text);
VARNHOLT_API QzXmlNode* AppendXmlElement(QzXmlDocument& xml, QzXmlNode* parent, const char* name,
                                         const char* value = nullptr);
VARNHOLT_API void AppendXmlAttribute(QzXmlDocument& xml, QzXmlNode* element, const char* name,
                                     const std::string& value);

// Number texts: doubles as DoubleToText, integers in decimal, flags "1" and "0".
VARNHOLT_API std::string XmlIntegerText(std::int64_t value);
inline const char* XmlFlagText(bool value) {
    return value ? "1" : "0";
}
// The numeric beginning of a text, or 0: 64-bit and 32-bit integers saturate at their limits,
// and a double that is not finite reads as 0. A null text reads as 0.
VARNHOLT_API std::int64_t XmlReadInt64(const char* text);
VARNHOLT_API int XmlReadInt(const char* text);
VARNHOLT_API double XmlReadDouble(const char* text);
// The first element child and the next element sibling, passing over data nodes.
VARNHOLT_API QzXmlNode* FirstXmlElement(const QzXmlNode* parent);
VARNHOLT_API QzXmlNode* NextXmlElement(const QzXmlNode* node);

// The text of a node, or "" for a null node.
VARNHOLT_API const char* XmlTextOf(const QzXmlNode* node);
VARNHOLT_API const char* XmlTextOf(const QzXmlAttribute* attribute);

// A name read from a file as the UTF-8 the entities hold: UTF-8 stays as it is; other text was
// written by older tools as GBK and is converted, and bytes that are neither become U+FFFD.
VARNHOLT_API std::string XmlNameText(const char* text);

// Takes every entry naming one of the entities out of the map in one pass, so that no later
// element of the file can reach an entity its reader deleted.
VARNHOLT_API void ForgetSavedIdEntries(QzSavedIdMap& savedIdMap,
                                       const std::unordered_set<const QzEntity*>& entities);
