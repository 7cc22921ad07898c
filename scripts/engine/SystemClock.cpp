// KovexEngine.SystemClock: the epoch (1970-01-01 00:00 UTC), set by the
// static constructor, and the runtime's current local time, which the
// immediate-mode GUI reads for its repeat timing.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/DateTime.h"
#include "scripts/engine/EngineClasses.h"

namespace KovexEngine
{
namespace
{
struct SystemClockStatics
{
    zarvik::DateTime s_Epoch;
};

ZarvikClass* g_SystemClock = nullptr;

} // namespace

// Runs once, before the first use of the class; writes the block directly,
// as asking for the statics here would wait for this very constructor.
void SystemClock_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<SystemClockStatics*>(g_SystemClock->static_fields);
    zarvik::date_time_from_parts(1970, 1, 1, 0, 0, 0, zarvik::DateTimeKind::Utc, statics->s_Epoch);
}

zarvik::DateTime SystemClock_get_now(ZarvikObject*, const ZarvikMethod*)
{
    return zarvik::date_time_now();
}

zarvik::DateTime SystemClock_Epoch()
{
    return zarvik::Statics<SystemClockStatics>(g_SystemClock)->s_Epoch;
}

#include "scripts/engine/SystemClock.bindings.inc"

void RegisterSystemClock(ZarvikImage* image)
{
    g_SystemClock = DeclareSystemClockClass(image);
}
}
