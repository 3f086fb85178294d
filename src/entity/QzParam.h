// QzParam, a pack of ints and doubles with a one-line text form, and the number-text helpers.
// Reading reports a malformed text by a false result and leaves the pack unchanged.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <string>
#include <vector>

class VARNHOLT_API QzParam {
public:
    QzParam() = default;
    explicit QzParam(int value) : ints_{value} {}
    explicit QzParam(double value) : doubles_{value} {}

    const std::vector<int>& IntValues() const { return ints_; }
    const std::vector<double>& DoubleValues() const { return doubles_; }

    void ClearValues();
    void CopyValues(const QzParam* other);
    // Ints equal, doubles of the same count and each pair equal within the length accuracy.
    bool ValuesEqualTo(const QzParam* other) const;

    bool GetIValue(int& out, int index) const;
    bool GetDValue(double& out, int index) const;
    // Lengthen with zeros as needed; only a negative index is refused.
    bool SetIValue(int value, int index);
    bool SetDValue(double value, int index);

    // "<n>, <int>..., <m>, <double>..." with doubles written as DoubleToText does.
    std::string ToString() const;
    bool ParseString(const std::string& text);

private:
    std::vector<int> ints_;
    std::vector<double> doubles_;
};

// The value written with "%0.16lf".
VARNHOLT_API std::string DoubleToText(double value);
// Trim the text in place, then read the number at its start (0 when there is none); false
// only when the trimmed text is empty. The out value is 0 on every failure.
VARNHOLT_API bool TrimmedAtoi(std::string& text, int& out);
VARNHOLT_API bool TrimmedAtof(std::string& text, double& out);
