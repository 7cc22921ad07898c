// A system's form factors read from its visibility data, every count and
// index checked against the bytes before anything is allocated, and the
// gathering pass the solver runs over them.
#include <cmath>
#include <cstring>

#include "platform/gi/GIKit.h"

namespace Enlighten {
namespace {
// Assembles the word byte by byte, lowest first, so neither the alignment of bytes nor the host's
// byte order matters. The caller must have checked that offset + 3 lies inside the buffer.
uint32_t U32At(const uint8_t* bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

float F32At(const uint8_t* bytes, size_t offset) {
    const uint32_t word = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// A point may see the others' hemisphere share only once over.
constexpr float kCoverageTolerance = 1.0001f;
}  // namespace

// The layout is a tag, the point count, the link count, one link count per point, then 8 bytes per
// link (source, weight). Two points with three links take 12 + 8 + 24 = 44 bytes. The out set is
// emptied first and filled only on success, so a failed read leaves no partial rows.
FormFactorRead ReadFormFactorSet(const uint8_t* bytes, size_t length, int pointCount, FormFactorSet& out) {
    out = FormFactorSet();
    if (bytes == nullptr || length < 4 || U32At(bytes, 0) != kFormFactorTag) return FormFactorRead::kAbsent;
    if (length < 12 || pointCount < 0) return FormFactorRead::kInvalid;
    const uint64_t points = U32At(bytes, 4), links = U32At(bytes, 8);
    // The whole size first, in 64 bits: nothing is allocated for counts the bytes do not hold.
    if (points != uint64_t(pointCount) || 12 + 4 * points + 8 * links != uint64_t(length))
        return FormFactorRead::kInvalid;
    FormFactorSet set;
    set.rowStart.resize(size_t(points) + 1);
    uint64_t total = 0;
    for (size_t i = 0; i < points; ++i) {
        // A running sum turns counts into row starts: counts 2, 0, 1 give 0, 2, 2, 3, and point i
        // owns links rowStart[i] up to rowStart[i + 1].
        set.rowStart[i] = uint32_t(total);
        total += U32At(bytes, 12 + 4 * i);
        // Checked inside the loop so that total never passes a 32-bit count before it is narrowed.
        if (total > links) return FormFactorRead::kInvalid;
    }
    if (total != links) return FormFactorRead::kInvalid;
    set.rowStart[size_t(points)] = uint32_t(total);
    set.sources.resize(size_t(links));
    set.weights.resize(size_t(links));
    const size_t first = size_t(12 + 4 * points);
    for (size_t i = 0; i < points; ++i) {
        float coverage = 0.0f;
        for (uint32_t k = set.rowStart[i]; k < set.rowStart[i + 1]; ++k) {
            const uint32_t source = U32At(bytes, first + 8 * size_t(k));
            const float weight = F32At(bytes, first + 8 * size_t(k) + 4);
            // The range check on source lets GatherOverFormFactors index the sent light without
            // testing again.
            if (source >= points || source == i || !std::isfinite(weight) || weight < 0.0f)
                return FormFactorRead::kInvalid;
            set.sources[k] = source;
            set.weights[k] = weight;
            coverage += weight;
        }
        if (coverage > kCoverageTolerance) return FormFactorRead::kInvalid;
    }
    out = std::move(set);
    return FormFactorRead::kRead;
}

// Both sent and gathered hold three floats per point. Rows read any point's sent light, so
// gathered must not overlap it.
void GatherOverFormFactors(const FormFactorSet& set, const float* sent, float* gathered, float* coverage) {
    const int points = set.GetPointCount();
    const uint32_t* sources = set.sources.data();
    const float* weights = set.weights.data();
    for (int i = 0; i < points; ++i) {
        float r = 0, g = 0, b = 0, w = 0;
        for (uint32_t k = set.rowStart[size_t(i)]; k < set.rowStart[size_t(i) + 1]; ++k) {
            const float* from = sent + size_t(sources[k]) * 3;
            r += weights[k] * from[0];
            g += weights[k] * from[1];
            b += weights[k] * from[2];
            w += weights[k];
        }
        gathered[size_t(i) * 3] = r;
        gathered[size_t(i) * 3 + 1] = g;
        gathered[size_t(i) * 3 + 2] = b;
        coverage[i] = w;
    }
}

}  // namespace Enlighten
