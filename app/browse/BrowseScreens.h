// The browsing room's tab roots, installed into the frame before the
// application starts.
#pragma once

void installBrowseScreens();
