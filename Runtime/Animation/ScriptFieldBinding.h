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
// A sample written into the field of a script-field target (kinds 9, 105
// and 106); true when the field's value changed, so that the behaviour is
// told that animation rewrote its fields.
bool SetScriptFieldFloat(const CurveBindingTarget& target, float value);
bool SetScriptFieldObjectReference(const CurveBindingTarget& target, int32_t instanceID);
