// 3 x 3 and 4 x 4 matrices. Inversion answers false for a singular matrix; nothing else fails.
#include "zRCommonBase/zRMatrix.h"

#include <cmath>

// Matrices are stored as m_[row][column] and multiply column vectors from the left, so in a
// product A * B the factor B acts first and a 4 x 4 translation sits in the last column. Products
// are summed into a fresh zero matrix, leaving both operands intact. Inversion, determinant and
// the orthonormality test are built from column vectors and their dot and cross products.
zRMatrix3::zRMatrix3() {
    for (int i = 0; i < 3; ++i)
        m_[i][i] = 1.0;
}

// The second component of a goes to m_[1][0] when the vectors are columns and to m_[0][1] when
// they are rows.
zRMatrix3::zRMatrix3(const zRVector3<double>& a, const zRVector3<double>& b,
                     const zRVector3<double>& c, bool asColumns) {
    const zRVector3<double>* vectors[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (asColumns)
                m_[j][i] = (*vectors[i])[j];
            else
                m_[i][j] = (*vectors[i])[j];
        }
    }
}

// A default matrix has ones on its diagonal, so they must be cleared before sums are accumulated
// in it.
zRMatrix3 zRMatrix3::Zero() {
    zRMatrix3 zero;
    zero.m_ = {};
    return zero;
}

zRVector3<double> zRMatrix3::Column(int column) const {
    return {m_[0][column], m_[1][column], m_[2][column]};
}

zRVector3<double> zRMatrix3::Row(int row) const {
    return {m_[row][0], m_[row][1], m_[row][2]};
}

void zRMatrix3::SetColumn(int column, const zRVector3<double>& v) {
    for (int i = 0; i < 3; ++i)
        m_[i][column] = v[i];
}

zRMatrix3 zRMatrix3::operator*(const zRMatrix3& other) const {
    zRMatrix3 product = Zero();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                product.m_[i][j] += m_[i][k] * other.m_[k][j];
    return product;
}

zRVector3<double> zRMatrix3::operator*(const zRVector3<double>& v) const {
    return {Row(0).Dot(v), Row(1).Dot(v), Row(2).Dot(v)};
}

zRMatrix3 zRMatrix3::operator*(double s) const {
    zRMatrix3 scaled = *this;
    for (auto& row : scaled.m_)
        for (double& value : row)
            value *= s;
    return scaled;
}

zRMatrix3 zRMatrix3::Transposed() const {
    zRMatrix3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m_[i][j] = m_[j][i];
    return t;
}

// The triple product c0 . (c1 x c2) is signed: diag(2, 3, 4) gives 24, and a mirroring matrix
// gives a negative value.
double zRMatrix3::Determinant() const {
    return Column(0).Dot(Column(1).Cross(Column(2)));
}

bool zRMatrix3::Inverse(zRMatrix3& out) const {
    const double det = Determinant();
    // NaN would pass the size comparison, so finiteness is tested first. The limit is absolute and
    // the determinant grows with the cube of the scale: uniform scaling by 1e-9 (about 1e-27) is
    // inverted, by 1e-11 (about 1e-33) refused. On refusal out stays untouched.
    if (!std::isfinite(det) || std::abs(det) <= 1e-30)
        return false;
    // The rows of the inverse are the cross products of the columns, over the determinant.
    const zRVector3<double> c0 = Column(0), c1 = Column(1), c2 = Column(2);
    // For diag(2, 4, 5) the determinant is 40 and the first row is (20, 0, 0) / 40, that is 0.5.
    // The columns were copied beforehand, so out may be this very matrix.
    out = zRMatrix3(c1.Cross(c2) / det, c2.Cross(c0) / det, c0.Cross(c1) / det, false);
    return true;
}

// The negated <= makes NaN count as a difference; a deviation equal to the tolerance still passes.
bool zRMatrix3::IsEqual(const zRMatrix3& other, double tolerance) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::abs(m_[i][j] - other.m_[i][j]) <= tolerance))
                return false;
    return true;
}

// Element (i, j) of the product is the dot product of columns i and j, so unit length and right
// angles are tested together. Reflections pass too, since the determinant's sign is not examined.
bool zRMatrix3::IsOrthonormal(double tolerance) const {
    return (Transposed() * *this).IsEqual(Identity(), tolerance);
}

zRMatrix4::zRMatrix4(bool identity) {
    if (identity)
        for (int i = 0; i < 4; ++i)
            m_[i][i] = 1.0;
}

// The x translation m_[0][3] is read from values[3] in row-major order and from values[12]
// otherwise. GetData uses the same indexing, so equal flags round-trip.
void zRMatrix4::SetData(const double values[16], bool rowMajor) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_[i][j] = rowMajor ? values[4 * i + j] : values[4 * j + i];
}

void zRMatrix4::GetData(double values[16], bool rowMajor) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            (rowMajor ? values[4 * i + j] : values[4 * j + i]) = m_[i][j];
}

std::array<double, 16> zRMatrix4::GetData(bool rowMajor) const {
    std::array<double, 16> values{};
    GetData(values.data(), rowMajor);
    return values;
}

zRMatrix4 zRMatrix4::operator*(const zRMatrix4& other) const {
    zRMatrix4 product(false);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                product.m_[i][j] += m_[i][k] * other.m_[k][j];
    return product;
}

bool zRMatrix4::IsIdentity(double tolerance) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::abs(m_[i][j] - (i == j ? 1.0 : 0.0)) <= tolerance))
                return false;
    return true;
}

// The upper left block keeps any scale or shear; the bottom row is ignored, with no division by
// its last element.
zRMatrix3 zRMatrix4::Linear() const {
    zRMatrix3 linear;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            linear(i, j) = m_[i][j];
    return linear;
}

zRVector3<double> zRMatrix4::Translation() const {
    return {m_[0][3], m_[1][3], m_[2][3]};
}
