#pragma once

#include <cstddef>
#include <vector>

// A small dense matrix of the conic fit, stored column by column: elements[j][i] is row i
// of column j. A matrix with no columns or no rows has no storage.
struct PYMatrix {
    std::size_t cols = 0;
    std::size_t rows = 0;
    std::vector<std::vector<double>> elements;
};

// Zero-filled.
PYMatrix PYMatrixCreate(std::size_t cols, std::size_t rows);
bool PYMatrixIsEmpty(const PYMatrix &m);
bool PYMatrixIsSquare(const PYMatrix &m);
// NaN unless square; fraction-free elimination with partial pivoting, so a zero on the
// diagonal does not pass for a zero determinant.
double PYMatrixDeterminant(const PYMatrix &m);
// Copies column srcCol of src into column dstCol of the square matrix dst. False when
// either is empty, dst is not square, a column is out of range or the heights differ.
bool PYMatrixCollumnCopy(const PYMatrix &src, std::size_t srcCol, PYMatrix &dst, std::size_t dstCol);
// The kernel of a matrix with one column more than rows: kernel[i] = (−1)ⁱ times the
// determinant of the minor without column i, orthogonal to every row. False for any other shape.
bool PYMatrixCalculateKernel(const PYMatrix &m, std::vector<double> &kernel);
