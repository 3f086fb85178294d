// The type-word table of entity addresses and the word-to-type search over it.
// Nothing fails: misses answer "unknown" or type 0.
#include "document/QzEntityParser.h"

#include <array>
#include <cctype>

namespace {

struct TypeWord {
    QzEntityType_e type;
    const char* word;
};

// In search order: the 3D arc comes before the 3D elliptical arc, so that "arc3d" finds the
// arc and not the elliptical arc whose word contains it. Types 0 and 41 have no word.
constexpr std::array<TypeWord, 41> kTypeWords{{
    {QzEntityType_ModelDoc, "ModelDoc"},
    {QzEntityType_Part, "Part"},
    {QzEntityType_Assembly, "Assembly"},
    {QzEntityType_HasSubDocRefProxies, "Component"},
    {QzEntityType_DocReference, "DocReference"},
    {QzEntityType_DocRefProxy, "DocRefProxy"},
    {QzEntityType_RefPoint, "RefPoint"},
    {QzEntityType_RefAxis, "RefAxis"},
    {QzEntityType_RefPlane, "RefPlane"},
    {QzEntityType_RefFrame, "RefFrame"},
    {QzEntityType_Body, "Body"},
    {QzEntityType_Face, "Face"},
    {QzEntityType_Edge, "Edge"},
    {QzEntityType_Geom2d, "Geom2d"},
    {QzEntityType_Point2d, "Point2d"},
    {QzEntityType_Line2d, "Line2d"},
    {QzEntityType_Circle2d, "Circle2d"},
    {QzEntityType_Ellipse2d, "Ellipse2d"},
    {QzEntityType_Arc2d, "Arc2d"},
    {QzEntityType_EllipticalArc2d, "EllipticalArc2d"},
    {QzEntityType_BSpline2d, "BSpline2d"},
    {QzEntityType_SketchBase, "Base"},
    {QzEntityType_Sketch2d, "Sketch2d"},
    {QzEntityType_Profile2d, "Profile2d"},
    {QzEntityType_Constraint2d, "Constraint2d"},
    {QzEntityType_TransactionalEntity, "TransactionalEntity"},
    {QzEntityType_TransactionDoc, "TransactionDoc"},
    {QzEntityType_Geom3d, "Geom3d"},
    {QzEntityType_Curve3d, "Curve3d"},
    {QzEntityType_Point3d, "Point3d"},
    {QzEntityType_Line3d, "Line3d"},
    {QzEntityType_Circle3d, "Circle3d"},
    {QzEntityType_Ellipse3d, "Ellipse3d"},
    {QzEntityType_Arc3d, "Arc3d"},
    {QzEntityType_EllipticalArc3d, "EllipticalArc3d"},
    {QzEntityType_BSpline3d, "BSpline3d"},
    {QzEntityType_MateEntity, "MateEntity"},
    {QzEntityType_Sketch3d, "Sketch3d"},
    {QzEntityType_Profile3d, "Profile3d"},
    {QzEntityType_Constraint3d, "Constraint3d"},
    {QzEntityType_Feature, "Feature"},
}};

std::string LowerCased(const char* text) {
    std::string word(text);
    for (char& c : word) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

}  // namespace

std::string QzEntityParser::TypeStr(QzEntityType_e type) {
    for (const TypeWord& entry : kTypeWords) {
        if (entry.type == type) {
            return LowerCased(entry.word);
        }
    }
    return LowerCased("Unknown");
}

QzEntityType_e QzEntityParser::ParserType(const std::string& word) {
    for (const TypeWord& entry : kTypeWords) {
        if (LowerCased(entry.word).find(word) != std::string::npos) {
            return entry.type;
        }
    }
    return QzEntityType_Entity;
}
