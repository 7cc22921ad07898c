// Hands the render loop the deferred paths of this library.
#pragma once

void RegisterDeferredPaths();
