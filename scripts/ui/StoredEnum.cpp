/*
 * Words the error for a stored enum number outside its range and passes it to the UI log; with no
 * logError set it stays silent, and StoredEnum returns the fallback either way.
 */
#include "scripts/ui/StoredEnum.h"

#include "scripts/ui/CanvasUpdateRegistry.h"

namespace KovexEngine::UI
{
void LogStoredEnumOutOfRange(const std::string& objectName, const char* field, int32_t stored, int32_t first,
                             int32_t last, int32_t fallback)
{
    if (UILog().logError)
        UILog().logError(objectName + ": the stored " + field + " is " + std::to_string(stored) + ", not one of " +
                         std::to_string(first) + " to " + std::to_string(last) + "; " + std::to_string(fallback) +
                         " is used instead");
}
}
