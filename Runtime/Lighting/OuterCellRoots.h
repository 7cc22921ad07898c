// How far along its hull rays an open light-probe cell's triangle moves to
// pass through the lit point: the root of a cubic or a quadratic in t whose
// coefficients come from the cell's matrix and the point.
#pragma once

// The real root of t^3 + a t^2 + b t + c = 0; the largest of three real roots.
// Finite for every finite a, b, c, degenerate (repeated-root) cubics included.
double SolveOuterCellCubic(double a, double b, double c);

// The root (sqrt(b^2 - 4ac) - b) / 2a of a t^2 + b t + c = 0; -c/b when a is
// about zero, and 0 when there is no root.
double SolveOuterCellQuadratic(double a, double b, double c);
