// Rotations between their three forms: quaternions, rotation matrices and
// view directions; and the rotation that carries one direction onto another.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

// The rotation matrix of a unit quaternion; the 4x4 form has no translation.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);

// The unit quaternion of a rotation matrix (or of a 4x4's 3x3 part).
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);

// Columns x, y, z of a frame looking along view with up roughly above. A zero
// view or an up parallel to it gives identity and false; a frame that does
// not come out orthonormal gives false and leaves out untouched.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);

// R with R x from = to for unit vectors; opposite vectors give a half turn.
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
