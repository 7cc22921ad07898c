#include "Runtime/Core/Math/Gradient.h"

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0u);
        m_ColorTime[i] = 0;
        m_AlphaTime[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = ColorRGBA32(0xFFFFFFFFu);
    m_ColorTime[1] = 65535;
    m_AlphaTime[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::ValidateKeys()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTime[0] = 0;
        m_ColorTime[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTime[0] = 0;
        m_AlphaTime[1] = 65535;
    }
}
