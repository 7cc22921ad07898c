// The network kind the frame's screens ask before a download or a login:
// 0 none, 1 Wi-Fi, 2 mobile, as the service utilities number them.
#pragma once

#include "app/service/Utils.h"

NetworkKind currentNetworkKind();
