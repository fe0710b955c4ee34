// The PC's character sets in CP437 order, one byte per glyph row, most
// significant bit leftmost. Generated at build time (tools/fontgen) from the
// public-domain VGA console fonts.
#pragma once

#include <cstdint>

extern const uint8_t kFont8x8[256][8];    // the 80 x 43 grid
extern const uint8_t kFont8x14[256][14];  // the 80 x 25 grid and text mode
