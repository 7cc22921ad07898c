/*
 * Maps a parameter status to its warning text and logs that text against the Animator. An empty
 * text is the signal for nothing to report, so ReportParameterStatus needs no status list of its
 * own.
 */
#include "Runtime/Animation/AnimatorParameterStatus.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"

std::string ParameterStatusMessage(int32_t status, const char* name)
{
    // A null name is shown as an empty one, since it must not reach the %s.
    const char* text = name != nullptr ? name : "";
    switch (status)
    {
    case kParameterDrivenByCurve:
        return FormatString("Parameter '%s' is controlled by a curve.", text).c_str();
    case kParameterMissing:
        return FormatString("Parameter '%s' does not exist.", text).c_str();
    case kParameterWrongType:
        return FormatString("Parameter type '%s' does not match.", text).c_str();
    default:
        return std::string();
    }
}

void ReportParameterStatus(const Animator& animator, int32_t status, const char* name)
{
    const std::string message = ParameterStatusMessage(status, name);
    if (!message.empty())
        WarningStringObject(message.c_str(), &animator);
}
