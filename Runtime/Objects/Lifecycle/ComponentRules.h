// Which component classes require, exclude or may repeat on one GameObject.
// A rule given for a class holds for every class derived from it.
#pragma once

#include <vector>

// Sorted class IDs.
std::vector<int> GetRequiredComponentClasses(int classID);
std::vector<int> GetConflictingComponentClasses(int classID);
bool ComponentAllowsMultiple(int classID);
