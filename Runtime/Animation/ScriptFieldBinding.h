// Curves on the fields of script instances. A bound curve keeps the
// behaviour and the field's place in its instance, never the field's
// address: a behaviour's managed instance is replaced when its script is,
// and every read and write finds the instance the behaviour holds then.
#pragma once

#include "Runtime/Animation/CurveBinding.h"

class MonoBehaviour;
struct PropertyBindingTable;

// Fills out from the table's entry for the binding's attribute: a float or
// bool field for a float curve, an object field for an object-reference
// curve. The value class ID, or -1 with out cleared.
int32_t BindScriptField(const PropertyBindingTable& table, const GenericBinding& binding, MonoBehaviour& behaviour,
                        CurveBindingTarget& out);
