// What a script is told when it sets an Animator parameter by name and the
// controller refuses: a warning naming the parameter, attached to the
// Animator.
#pragma once

#include <cstdint>
#include <string>

class Animator;

// The warning's text for a parameter status: statuses 2 (another type),
// 4 (no such parameter) and 16 (driven by a curve) have one; every other
// status, done included, has none (empty).
std::string ParameterStatusMessage(int32_t status, const char* name);
// Reports the status's text as a warning attached to the Animator; nothing
// for a status without text.
void ReportParameterStatus(const Animator& animator, int32_t status, const char* name);
