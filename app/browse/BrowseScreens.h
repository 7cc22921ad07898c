// The browsing library's tab roots, installed into the frame before the
// application starts.
#pragma once

void installBrowseScreens();
