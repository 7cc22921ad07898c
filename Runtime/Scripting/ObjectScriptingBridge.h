// The scripting layer's side of what the object model asks of it
// (IObjectScripting): published at the runtime's start, and again wherever
// a wrapper is bound or a behaviour made, so that nothing managed exists
// before the object model can reach it.
#pragma once

void PublishObjectScripting();
