// The renderer components' factories and class start-up, provided to the
// engine's class list.
#pragma once

void RegisterRendererClasses();
