// The engine's mass rule for a 2D rigidbody's body and its frozen axes.
#pragma once

class Rigidbody2D;

// Mass from the fixtures (sensors and density 0 add none), replaced by the
// rigidbody's mass (or, with auto mass, the fixtures' clamped to
// [1e-4, 1e6] and written back); inertia scaled to that mass or overridden;
// the centre overridable. Ends with UpdatePositionConstraints.
void ResetMassData2D(Rigidbody2D& rigidbody);
// Fixed rotation from the freeze-rotation bit; the freeze-X and freeze-Y
// joints to the ground body rebuilt (or only destroyed).
void UpdatePositionConstraints(Rigidbody2D& rigidbody, bool destroyOnly);
