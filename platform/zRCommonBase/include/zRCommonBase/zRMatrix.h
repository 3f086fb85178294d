// zRMatrix3 and zRMatrix4: small dense matrices of doubles, indexed (row, column) from 0.
// Inversion reports a singular matrix through its bool result; nothing else fails.
#pragma once

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"

#include <array>

class zRMatrix3 {
public:
    // The identity.
    zRMatrix3();
    // Three vectors as the columns (asColumns true) or the rows (false).
    zRMatrix3(const zRVector3<double>& a, const zRVector3<double>& b, const zRVector3<double>& c,
              bool asColumns);

    static zRMatrix3 Identity() { return zRMatrix3(); }
    static zRMatrix3 Zero();

    double operator()(int row, int column) const { return m_[row][column]; }
    double& operator()(int row, int column) { return m_[row][column]; }
    zRVector3<double> Column(int column) const;
    zRVector3<double> Row(int row) const;
    void SetColumn(int column, const zRVector3<double>& v);

    zRMatrix3 operator*(const zRMatrix3& other) const;
    zRVector3<double> operator*(const zRVector3<double>& v) const;
    zRMatrix3 operator*(double s) const;
    zRMatrix3 Transposed() const;
    double Determinant() const;
    // False, leaving out unchanged, when the determinant is zero within 1e-30 or not finite.
    bool Inverse(zRMatrix3& out) const;
    // Every entry within tolerance of the other's.
    bool IsEqual(const zRMatrix3& other, double tolerance) const;
    bool IsIdentity(double tolerance = 1e-12) const { return IsEqual(Identity(), tolerance); }
    // Columns of unit length and mutually perpendicular within tolerance.
    bool IsOrthonormal(double tolerance) const;

private:
    std::array<std::array<double, 3>, 3> m_{};
};

// A 4 x 4 matrix acting on column vectors (x, y, z, 1): the translation is the last column.
// Sixteen values cross the interfaces in one of two orders, chosen by a flag:
//   rowMajor false: column after column, m(0,0), m(1,0), m(2,0), m(3,0), m(0,1), ...; the
//                   translation is in values 13 to 15 (1-based). This is the order of the
//                   host interface and of the viewer's node matrices.
//   rowMajor true:  row after row, m(0,0), m(0,1), m(0,2), m(0,3), m(1,0), ...; the
//                   translation is in values 4, 8 and 12. This is the order of document files
//                   and of the motion solver.
class zRMatrix4 {
public:
    // The identity when identity is true, else all zeros.
    explicit zRMatrix4(bool identity = true);

    double operator()(int row, int column) const { return m_[row][column]; }
    double& operator()(int row, int column) { return m_[row][column]; }

    void SetData(const double values[16], bool rowMajor);
    void GetData(double values[16], bool rowMajor) const;
    std::array<double, 16> GetData(bool rowMajor) const;

    zRMatrix4 operator*(const zRMatrix4& other) const;
    bool IsIdentity(double tolerance = 1e-12) const;
    // The upper-left 3 x 3 block and the last column's first three values.
    zRMatrix3 Linear() const;
    zRVector3<double> Translation() const;

private:
    std::array<std::array<double, 4>, 4> m_{};
};
