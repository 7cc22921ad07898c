#include "Runtime/Core/Math/HalfConverter.h"

#include <mutex>

uint16_t HalfConverter::s_Base[256];
uint8_t HalfConverter::s_Shift[256];
std::atomic<bool> HalfConverter::s_Built{false};

void BuildFloatToHalfTable()
{
    // Converters on job threads may race to build: the tables are filled once
    // and published behind the flag.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       for (int e = 0; e < 256; ++e)
                       {
                           const int unbiased = e - 127;
                           uint16_t base;
                           int shift;
                           if (unbiased < -24)
                           {
                               base = 0; // too small even for a denormal: signed zero
                               shift = 24;
                           }
                           else if (unbiased < -14)
                           {
                               base = uint16_t(0x0400 >> (-unbiased - 14)); // denormal
                               shift = -unbiased - 1;
                           }
                           else if (unbiased <= 15)
                           {
                               base = uint16_t((unbiased + 15) << 10);
                               shift = 13;
                           }
                           else if (unbiased < 128)
                           {
                               base = 0x7C00; // overflow: infinity
                               shift = 24;
                           }
                           else
                           {
                               base = 0x7C00; // infinity and NaN keep their top mantissa bits
                               shift = 13;
                           }
                           HalfConverter::s_Base[e] = base;
                           HalfConverter::s_Shift[e] = uint8_t(shift);
                       }
                       HalfConverter::s_Built.store(true, std::memory_order_release);
                   });
}
