// Length units: formatting with postfix and powers, unit choice by size, lookup by name,
// conversion to system units.
#include "entity/QzUnit.h"
#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Lengths come in system units and are divided by the unit's scale once per power: 0.0001 in mm
// with power 2 is 0.0001 / 0.001 / 0.001, or "100.00mm^2". Powers above one are added to the
// postfix.
TEST(QzUnitTest, FormatValue) {
    // The decimals are passed by address, where null selects the unit's own count, so the numbers
    // need variables that outlive the table.
    const std::uint16_t zero = 0, one = 1, five = 5;
    struct Case {
        const QzUnit* unit;
        double value;
        const std::uint16_t* decimals;
        bool isAngle;
        std::uint16_t power;
        std::string expected;
    } cases[] = {
        {&QzUnit::MetricMM, 0.0123, nullptr, false, 1, "12.30mm"},
        {&QzUnit::MetricMM, 0.0001, nullptr, false, 2, "100.00mm^2"},
        {&QzUnit::MetricMM, 1e-9, nullptr, false, 3, "1.00mm^3"},
        {&QzUnit::MetricKM, 1500.0, nullptr, false, 1, "1.500000km"},
        {&QzUnit::MetricMM, 12.5, nullptr, false, 0, "12.50mm"},  // power 0: unscaled
        {&QzUnit::MetricMM, 30.0, &one, true, 1,
         "30.0\xC2\xB0"},  // angles: unscaled, UTF-8 degree sign
        {&QzUnit::MetricMM, 0.0123, &zero, false, 1, "12.30mm"},  // 0 decimals asked: 2
        {&QzUnit::MetricMM, 0.0123, &five, false, 1, "12.30000mm"},
        {&QzUnit::BritishInch, 0.0254, nullptr, false, 1, "1.000In"},
        {&QzUnit::MetricM, -2.0, nullptr, false, 1, "-2.00000m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.unit->FormatValue(c.value, c.decimals, c.isAngle, c.power), c.expected);
    }
}

// The bounds are not all treated alike: 500 itself is still m and only a larger size gives km,
// while 45 is already m and 44.9 is dm. Zero and negative sizes fall to mm.
TEST(QzUnitTest, GetUnitChoosesByTheLargestSize) {
    struct Case {
        double largest;
        const char* expected;
    } cases[] = {
        {600.0, "km"}, {500.0001, "km"}, {500.0, "m"}, {45.0, "m"},  {44.9, "dm"}, {10.0, "dm"},
        {5.0, "dm"},   {0.5, "cm"},      {0.1, "mm"},  {0.01, "mm"}, {0.0, "mm"},  {-3.0, "mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_STREQ(QzUnit::GetUnit(c.largest, 0.0).PostFix(), c.expected);
    }
}

TEST(QzUnitTest, PredefinedUnitsByNameIgnoringCase) {
    struct Case {
        const char* name;
        // An empty optional marks a name that must be refused. That includes "inch", since the
        // accepted name is "in".
        std::optional<std::string> postfix;
        double scale;
        std::uint16_t decimals;
    } cases[] = {
        {"MM", "mm", 0.001, 2},   {"Mm", "mm", 0.001, 2},        {"m", "m", 1.0, 5},
        {"DM", "dm", 0.1, 4},     {"cm", "cm", 0.01, 3},         {"KM", "km", 1000, 6},
        {"in", "In", 0.0254, 3},  {"FT", "Ft", 12 * 0.0254, 4},  {"inch", std::nullopt, 0, 0},
        {"", std::nullopt, 0, 0}, {nullptr, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        // Starts with a postfix that no predefined unit has, so a refused name that still wrote to
        // the result would be noticed.
        QzUnit out("untouched", 7.0, 9);
        EXPECT_EQ(QzUnit::GetPredefinedUnit(c.name, out), c.postfix.has_value());
        if (c.postfix) {
            EXPECT_EQ(out.PostFix(), *c.postfix);
            EXPECT_EQ(out.ScaleToSys(), c.scale);
            EXPECT_EQ(out.Decimals(), c.decimals);
        } else {
            EXPECT_STREQ(out.PostFix(), "untouched");
        }
    }
}

TEST(QzUnitTest, ConversionToSystemUnits) {
    EXPECT_DOUBLE_EQ(1.5 * QzUnit::MetricKM.ScaleToSys(), 1500.0);
    EXPECT_EQ(QzUnit::BritishFeet.ScaleToSys(),
              12 * QzUnit::BritishInch.ScaleToSys());  // exactly twelve inches
    // In doubles, 12 * 0.0254 is rounded to just below 0.3048. Code that compares this scale
    // exactly must use the product, not the literal 0.3048.
    EXPECT_EQ(QzUnit::BritishFeet.ScaleToSys(), 0.30479999999999996);
    EXPECT_STREQ(QzModeler::DefaultUnit().PostFix(), "mm");
    EXPECT_EQ(QzModeler::DefaultUnit().ScaleToSys(), 0.001);
    // A unit made without arguments equals millimetres with two decimals, in line with the
    // modeler's default unit checked above.
    const QzUnit unit;
    EXPECT_STREQ(unit.PostFix(), "mm");
    EXPECT_EQ(unit.Decimals(), 2);
}

}  // namespace
