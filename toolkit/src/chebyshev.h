// Chebyshev series by Clenshaw's descending recurrence, in the operation order that reproduces
// the toolkit bit for bit.
#pragma once

namespace toolkit {

// sum c[j] T_j(s), j = 0..n-1
double chebyshev_value(const double* c, int n, double s);

// The sum and its derivative with respect to s.
void chebyshev_value_and_derivative(const double* c, int n, double s, double& value, double& derivative);

}  // namespace toolkit
