// The built-in time entries of the shaders (_Time, _SinTime, _CosTime,
// _PiTime, kovex_DeltaTime) made from the time manager's clocks: the shader
// library sits below the player and is handed the clocks from here.
#pragma once

// A negative time takes the time manager's time since level load; without
// a time manager every clock reads 0.
void SetBuiltinTimeParamsFromTimeManager(float time = -1.0f);
