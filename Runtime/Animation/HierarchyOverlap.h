// Whether any of a list of transform roots lies in the subtree of another
// (or is listed twice): the test for animators whose hierarchies nest.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

class Transform;

bool AnyHierarchyOverlaps(const dynamic_array<Transform*>& roots);
