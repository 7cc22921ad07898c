/*
 * Gives every caller the same attitude object, built on the first call.
 */
#include "platform/video360/DeviceAttitude.h"

DeviceAttitude& DeviceAttitude::shared() {
    static DeviceAttitude attitude;
    return attitude;
}
