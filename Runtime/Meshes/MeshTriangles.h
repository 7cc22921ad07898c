// Triangle lists of strips and quads: a strip gives (a, b, c) at even and
// (b, a, c) at odd positions, skipping triangles with two equal indices;
// quads (a, b, c, d) give (a, b, c) and (a, c, d), a remainder is ignored.
#pragma once

#include <cstdint>
#include <vector>

template <class Index, class Output>
void AppendTriangleList(const Index* indices, uint32_t count, int topology, std::vector<Output>& out);

extern template void AppendTriangleList<uint16_t, uint16_t>(const uint16_t*, uint32_t, int, std::vector<uint16_t>&);
extern template void AppendTriangleList<uint16_t, uint32_t>(const uint16_t*, uint32_t, int, std::vector<uint32_t>&);
