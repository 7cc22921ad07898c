#include "Runtime/Lighting/OuterCellRoots.h"

#include <algorithm>
#include <cmath>

double SolveOuterCellCubic(double a, double b, double c)
{
    // With t = x - A the cubic becomes x^3 + 3B x + 2D = 0.
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    const double e = B * B * B + D * D;
    if (e >= 0.0)
    {
        // One real root x = u - B/u, where u^3 is either root of
        // z^2 + 2D z - B^3 = 0. Taking the root away from zero keeps
        // sqrt(e) - D from cancelling (to 0 when B = 0 and D >= 0, which
        // made the division 0/0); u is 0 only for a triple root, x = 0.
        const double z = D >= 0.0 ? -D - std::sqrt(e) : -D + std::sqrt(e);
        const double u = std::cbrt(z);
        const double x = u == 0.0 ? 0.0 : u - B / u;
        return x - A;
    }
    // Three real roots (B < 0); the largest. Rounding may put -D/q a hair
    // outside [-1, 1], where arccos has no value.
    const double q = std::sqrt(-(B * B * B));
    const double theta = std::acos(std::clamp(-D / q, -1.0, 1.0));
    const double r = std::cbrt(q);
    return (r - B / r) * std::cos(theta / 3.0) - A;
}

double SolveOuterCellQuadratic(double a, double b, double c)
{
    if (std::fabs(a) < 1e-5)
        return std::fabs(b) > 1e-5 ? -c / b : 0.0;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return 0.0;
    return (std::sqrt(discriminant) - b) / (2.0 * a);
}
