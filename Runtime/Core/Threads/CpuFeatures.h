// Vector-instruction capability of the processor.
#pragma once

bool CpuHasSimdSupport();
