#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Lighting/OuterCellRoots.h"

namespace
{
long double Cubic(long double a, long double b, long double c, long double t)
{
    return ((t + a) * t + b) * t + c;
}

// The largest real root by bisection in long double: the bracket starts at
// the cubic's turning point on the right when it dips to or below zero there
// (then the largest root lies right of it), else the one root is left of it.
long double LargestRootByBisection(double a, double b, double c)
{
    const long double bound = 1 + std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    long double low = -bound, high = bound;
    const long double turning = (long double)a * a - 3.0L * b;
    if (turning > 0)
    {
        const long double right = (-a + std::sqrt(turning)) / 3;
        (Cubic(a, b, c, right) <= 0 ? low : high) = right;
    }
    for (int i = 0; i < 200; ++i)
    {
        const long double middle = (low + high) / 2;
        (Cubic(a, b, c, middle) <= 0 ? low : high) = middle;
    }
    return (low + high) / 2;
}
} // namespace

// The cubic t^3 + a t^2 + b t + c of an open probe cell: its real root (the
// largest of three), worked by hand and checked against a bisection. The
// cases with B = b/3 - a^2/9 = 0 and D >= 0 (triple roots, shifted cubes,
// t^3 + c with c > 0) once divided 0 by 0; B tiny beside D once divided by a
// cube root rounded to zero.
TEST(OuterCellRoots, TheCubicsRealRootIsFiniteAndRightForEveryShape)
{
    const struct
    {
        const char* name;
        double a, b, c;
        double root;      // worked by hand; NAN where only the bisection knows it
        double tolerance; // the root's own conditioning: a near-triple root moves by cbrt(rounding)
    } cases[] = {
        {"t^3 - 8", 0, 0, -8, 2, 1e-12},
        {"t^3 + 8", 0, 0, 8, -2, 1e-12},
        {"t^3", 0, 0, 0, 0, 1e-12},
        {"(t - 1)^3", -3, 3, -1, 1, 1e-5},
        {"(t - 1)^3 + 1/8", -3, 3, -7.0 / 8, 0.5, 1e-9},
        {"(t - 1)^3 - 1/8", -3, 3, -9.0 / 8, 1.5, 1e-9},
        {"(t + 2)^3 + 27", 6, 12, 35, -5, 1e-9},
        {"(t + 1)(t^2 + 1)", 1, 1, 1, -1, 1e-9},
        {"(t - 4)(t^2 + 2t + 5)", -2, -3, -20, 4, 1e-9},
        {"(t - 1)(t - 2)(t - 3)", -6, 11, -6, 3, 1e-9},
        {"(t + 1)^2 (t - 2): a double root left of the simple one", 0, -3, -2, 2, 1e-9},
        {"(t - 1)^3 + 1e-9", -3, 3, -1 + 1e-9, 1 - 1e-3, 1e-5},
        {"(t - 2)^3 - 1e-12", -6, 12, -8 - 1e-12, 2 + 1e-4, 1e-5},
        {"(t - 1)((t - 1)^2 + 1e-8)", -3, 3 + 1e-8, -1 - 1e-8, 1, 1e-6},
        {"t^3 + 1e-5 t + 1", 0, 1e-5, 1, NAN, 1e-9},
        {"t^3 + 1e-5 t - 1", 0, 1e-5, -1, NAN, 1e-9},
        {"t^3 + 1e-9 t + 1e-3", 0, 1e-9, 1e-3, NAN, 1e-9},
        {"t^3 + 3e4 t + 1 (steep)", 0, 3e4, 1, NAN, 1e-12},
        {"t^3 - 3.3 t^2 + 2.1 t + 0.7", -3.3, 2.1, 0.7, NAN, 1e-9},
        {"t^3 + 250 t^2 - 7 t + 1", 250, -7, 1, NAN, 1e-9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double t = SolveOuterCellCubic(c.a, c.b, c.c);
        EXPECT_TRUE(std::isfinite(t)) << t;
        const double reference = double(LargestRootByBisection(c.a, c.b, c.c));
        const double tolerance = c.tolerance * (1 + std::fabs(reference));
        EXPECT_NEAR(t, reference, tolerance);
        if (!std::isnan(c.root))
        {
            EXPECT_NEAR(reference, c.root, tolerance);
            EXPECT_NEAR(t, c.root, tolerance);
        }
    }
}

// The quadratic form: its root worked by hand, -c/b when a is about zero,
// and 0 when there is no root or no equation.
TEST(OuterCellRoots, TheQuadraticsRootOrZero)
{
    const struct
    {
        double a, b, c, root;
    } cases[] = {
        {1, 0, -4, 2}, {1, -3, 2, 2}, {2, 0, -8, 2}, {0, 1, 3, -3}, {1e-6, 2, 4, -2}, {0, 1e-6, 1, 0}, {1, 0, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SolveOuterCellQuadratic(c.a, c.b, c.c), c.root) << c.a << " " << c.b << " " << c.c;
}
