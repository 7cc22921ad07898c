// The global time legacy animation states start and restart their clocks
// at: the time manager's frame time, 0 while there is none. Tests set a
// source of their own.
#pragma once

double GetLegacyAnimationTime();
void SetLegacyAnimationTimeSource(double (*source)());
