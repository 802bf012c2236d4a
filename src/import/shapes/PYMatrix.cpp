/*
 * Calculates determinants and, from the determinants of minors, the kernel of a matrix with one
 * spare column, which gives the conic fit its coefficients. Matrices should come from
 * PYMatrixCreate, because the code indexes the storage by cols and rows without checking that it
 * has that size.
 */
#include "import/shapes/PYMatrix.h"

#include <cmath>
#include <utility>

PYMatrix PYMatrixCreate(std::size_t cols, std::size_t rows)
{
    PYMatrix m;
    m.cols = cols;
    m.rows = rows;
    if (cols != 0 && rows != 0)
        m.elements.assign(cols, std::vector<double>(rows, 0.0));
    return m;
}

bool PYMatrixIsEmpty(const PYMatrix &m)
{
    return m.elements.empty();
}

bool PYMatrixIsSquare(const PYMatrix &m)
{
    return m.cols == m.rows;
}

double PYMatrixDeterminant(const PYMatrix &m)
{
    if (!PYMatrixIsSquare(m))
        return NAN;
    const std::size_t n = m.rows;
    if (n == 0)
        return 1;
    // Bareiss elimination on a copy. e(j, l): row l of column j.
    std::vector<std::vector<double>> e = m.elements;
    // Dividing by the previous pivot keeps every entry equal to a minor of the matrix, up to sign;
    // the first step divides by 1. For the rows (0, 2) and (3, 4) the swap sets sign to −1, the
    // pivot is 3, (2·3 − 0·4) / 1 = 6 and the result is −6.
    double sign = 1, previousPivot = 1;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        std::size_t pivotRow = k;
        for (std::size_t l = k + 1; l < n; ++l)
            if (std::fabs(e[k][l]) > std::fabs(e[k][pivotRow]))
                pivotRow = l;
        if (e[k][pivotRow] == 0)
            return 0; // the whole column below the diagonal is zero: singular
        if (pivotRow != k) {
            for (std::size_t j = 0; j < n; ++j)
                std::swap(e[j][k], e[j][pivotRow]);
            sign = -sign;
        }
        const double pivot = e[k][k];
        for (std::size_t j = k + 1; j < n; ++j)
            for (std::size_t l = k + 1; l < n; ++l)
                e[j][l] = (e[j][l] * pivot - e[k][l] * e[j][k]) / previousPivot;
        previousPivot = pivot;
    }
    return sign * e[n - 1][n - 1];
}

bool PYMatrixCollumnCopy(const PYMatrix &src, std::size_t srcCol, PYMatrix &dst, std::size_t dstCol)
{
    if (PYMatrixIsEmpty(src) || PYMatrixIsEmpty(dst) || dst.rows != dst.cols || srcCol >= src.cols
        || dstCol >= dst.cols || src.rows != dst.rows)
        return false;
    dst.elements[dstCol] = src.elements[srcCol];
    return true;
}

// Linearly dependent rows make all the minors zero and still return true, so the caller has to
// test the values. The single row (2, 5) gives (5, −2).
bool PYMatrixCalculateKernel(const PYMatrix &m, std::vector<double> &kernel)
{
    if (m.cols != m.rows + 1 || PYMatrixIsEmpty(m))
        return false;
    kernel.assign(m.cols, 0.0);
    for (std::size_t i = 0; i < m.cols; ++i) {
        PYMatrix minor = PYMatrixCreate(m.rows, m.rows);
        std::size_t to = 0;
        for (std::size_t j = 0; j < m.cols; ++j)
            if (j != i)
                PYMatrixCollumnCopy(m, j, minor, to++);
        kernel[i] = (i % 2 == 0 ? 1 : -1) * PYMatrixDeterminant(minor);
    }
    return true;
}
