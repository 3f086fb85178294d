// QzUnit: a length unit (name and postfix, scale to metres, default decimals), the predefined
// units and number formatting. Lookups answer false; formatting cannot fail.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>
#include <string>

class VARNHOLT_API QzUnit {
public:
    // "mm": 0.001 metres, 2 decimals.
    QzUnit();
    QzUnit(const char* name, double scaleToSys, std::uint16_t decimals);

    double ScaleToSys() const { return scaleToSys_; }
    const char* PostFix() const { return name_.c_str(); }
    std::uint16_t Decimals() const { return decimals_; }

    // The predefined unit whose name equals `name` ignoring ASCII case; false (out untouched)
    // when none does.
    static bool GetPredefinedUnit(const char* name, QzUnit& out);
    // The unit that shows a part whose largest body measures `largest` metres with a sensible
    // number of digits; `smallest` is not used.
    static QzUnit GetUnit(double largest, double smallest);

    // The value with `decimals` decimals (the unit's own when null, 2 when 0) followed by the
    // postfix. Angles are written unscaled with the degree sign; lengths are divided by the
    // scale `power` times, and powers from 2 get "^power" behind the name.
    std::string FormatValue(double value, const std::uint16_t* decimals, bool isAngle,
                            std::uint16_t power) const;

    static const QzUnit MetricM;
    static const QzUnit MetricDM;
    static const QzUnit MetricCM;
    static const QzUnit MetricMM;
    static const QzUnit MetricKM;
    static const QzUnit BritishInch;
    static const QzUnit BritishFeet;

private:
    std::string name_;
    double scaleToSys_;
    std::uint16_t decimals_;
};
