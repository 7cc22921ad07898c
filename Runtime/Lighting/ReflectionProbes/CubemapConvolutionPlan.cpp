/*
 * Works out the draws of a convolution without touching a device. Blurs run down the chain, odd
 * levels landing in the scratch cube and even ones in the source. A finishing plan then gathers
 * the whole chain in the scratch cube and resamples it into the source; any other plan only copies
 * the odd levels back when the cubes differ.
 */
#include <cmath>

#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"

float ConvolutionSampleLevel(int size, int level)
{
    if ((size >> level) <= 1)
        return 7.0f;
    // For size 128 and level 3, g is 0.5 and b about 68.6. The largest power of two not above b is
    // 64, so e is 6 and the result is 5 + 4.6/64, about 5.07.
    const double g = double(level) / 6.0;
    const double b = std::pow(g, 1.9) * 2.0 * double(size);
    // Below 1 (only for cubes smaller than 16) the chain's top level is read.
    if (b < 1.0)
        return 0.0f;
    // The search starts at 8, so for b above 512 the fraction passes 1 and the level goes on
    // rising in a straight line.
    int e = 8;
    while (e > 0 && std::ldexp(1.0, e) > b)
        --e;
    const double low = std::ldexp(1.0, e), high = std::ldexp(1.0, e + 1);
    // From 1 up to 2 (E = 0) this lies below 0: the sampler reads level 0.
    return float(double(e - 1) + (b - low) / (high - low));
}

CubeConvolutionPlan PlanCubemapConvolution(int size, bool sameTextures, bool copyFlag, int faceMask, int startLevel,
                                           int endLevel, bool finish)
{
    CubeConvolutionPlan plan;
    // As unsigned, -1 is the largest value, so no level lies beyond it.
    const unsigned end = unsigned(endLevel);
    bool reachedEnd = false;
    for (int level = 1; (size >> level) >= 1; ++level)
    {
        if (unsigned(level) > end)
            continue;
        CubeConvolutionDraw draw;
        draw.faceMask = faceMask;
        if (level < startLevel)
        {
            // The first blur reads level startLevel - 1, from the scratch cube if that level is
            // odd. With startLevel 4, level 3 is therefore copied over from the source first; with
            // startLevel 3, level 2 is read from the source and needs no copy.
            if (!sameTextures && level == startLevel - 1 && (level & 1) != 0 && !copyFlag)
            {
                draw.kind = CubeConvolutionDraw::kCopy;
                draw.readsScratch = false;
                draw.writesScratch = true;
                draw.writeLevel = startLevel - 1;
                draw.readLevel = float(startLevel - 1);
                plan.draws.push_back(draw);
            }
            continue;
        }
        const bool odd = (level & 1) != 0;
        draw.kind = CubeConvolutionDraw::kBlur;
        draw.readsScratch = !odd;
        draw.writesScratch = odd;
        draw.writeLevel = level;
        draw.readLevel = float(level - 1);
        // One texel of the level being written: 1/64 for level 1 of a 128 cube.
        draw.texel = 1.0f / float(size >> level);
        plan.draws.push_back(draw);
        if ((size >> level) == 1)
            reachedEnd = true;
    }
    if (finish && reachedEnd)
    {
        // Brings over the levels the scratch cube didn't get from this plan's blurs: the even ones
        // and those below startLevel. All of these copies must precede the resampling, which
        // overwrites the source's levels from 1 down. Level 0 of the source is never written.
        for (int j = 0; (size >> j) >= 1; ++j)
            if (j < startLevel || (j & 1) == 0)
            {
                CubeConvolutionDraw copy;
                copy.faceMask = faceMask;
                copy.writesScratch = true;
                copy.writeLevel = j;
                copy.readLevel = float(j);
                plan.draws.push_back(copy);
            }
        for (int level = 1; (size >> level) >= 1; ++level)
        {
            CubeConvolutionDraw resample;
            resample.faceMask = faceMask;
            resample.readsScratch = true;
            resample.writeLevel = level;
            resample.readLevel = ConvolutionSampleLevel(size, level);
            resample.trilinear = true;
            plan.draws.push_back(resample);
        }
        plan.result = (faceMask & (1 << 5)) != 0 ? 1 : 0;
        return plan;
    }
    if (!sameTextures)
    {
        bool lastWasOneByOne = false;
        // Steps through odd levels only, since the even ones were blurred straight into the
        // source.
        for (int level = 1; (size >> level) >= 1; level += 2)
        {
            if (level < startLevel || unsigned(level) > end)
                continue;
            CubeConvolutionDraw back;
            back.faceMask = faceMask;
            back.readsScratch = true;
            back.writeLevel = level;
            back.readLevel = float(level);
            plan.draws.push_back(back);
            lastWasOneByOne = (size >> level) == 1;
        }
        plan.result = lastWasOneByOne && (faceMask & (1 << 5)) != 0 ? 1 : 0;
    }
    return plan;
}
