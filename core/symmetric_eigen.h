// Eigenvalues of a small dense symmetric matrix by cyclic Jacobi rotations:
// only + - * / and sqrt, in a fixed order, so the same bits on every
// platform.
#pragma once

#include <cstdint>

// a holds the d-by-d symmetric matrix in full (row-major; both triangles);
// it is overwritten: on return its diagonal holds the eigenvalues, in no
// particular order. At most 100 sweeps; a matrix with a non-finite entry
// ends with non-finite values on the diagonal.
void symmetric_eigenvalues(double* a, std::int32_t d);
