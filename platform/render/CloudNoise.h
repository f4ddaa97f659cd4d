#pragma once
#include <cstdint>
#include <vector>

namespace fl {

// The sky's cloud cover: `size` × `size` bytes of soft noise that tiles, two octaves in one
// texture (the second three times as fine), so the sky samples it once a pixel. The same every
// run. `size` should be a multiple of 3 for the finer octave to tile with the coarser.
std::vector<uint8_t> cloudNoise(int size);

} // namespace fl
