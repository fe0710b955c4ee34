// State of the screen: layout, saved rectangles, panel icons.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

struct ScreenState {
  int TerminalBottomRow = 24;  // 24 split layout, 40 full layout (41 while a start-up prompt is open)
  bool spaceGraphics = true;   // stars and lamps; also ConfigurationRecord's space graphics
  std::vector<int16_t> ScreenSaveBuffer;  // large saved rectangles and the icon sheet's load area
  // The panel's fill tile: 6 rows of 4 plane bytes.
  std::vector<uint8_t> panelTile = {191, 191, 191, 72, 223, 223, 223, 36, 239, 239, 239, 18,
                                    253, 253, 253, 18, 251, 251, 251, 36, 247, 247, 247, 72};
  // Icons cut from the icon sheet: 3 of 0..271, 15 of 0..192, 3 of 0..256, 1 of 0..384.
  std::vector<Image> icons;
  bool SplitLayout() const { return TerminalBottomRow < 40; }
};
