// State of the screen: layout, saved rectangles, panel icons, the vector-font pen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

// The control-panel icons cut from the icon sheet, by what they are used for.
// The first five decorate the terminal's sector display; the rest are the
// pictures of the sixteen panel buttons (the ship's library help page shows them).
enum IconIndex {
  kIconShip,       // also the F2 button picture
  kIconMine,       // a mine that is not the player's
  kIconPortAlert,  // a port matching a port alert
  kIconTrader,     // traders, Ferrengi and aliens in the sector
  kIconPlanet,
  kIconF1,
  kIconF2,
  kIconF3,
  kIconF4,
  kIconF5,
  kIconF6,
  kIconF7,
  kIconF8,
  kIconF9,
  kIconF10,
  kIconCtrlX,
  kIconCtrlZ,
  kIconCtrlY,
  kIconCtrlC,
  kIconCtrlP,
  kIconCtrlB,
  kIconLampColumn,  // the panel strip (117,208)-(128,248) beside the lamps
  kIconCount
};

struct ScreenState {
  // Hears every message ShowMessage puts on the bar (a run without a screen
  // to read, --learn-from, tells them on standard error). Empty: nobody.
  std::function<void(std::string_view)> messageShown;
  int TerminalBottomRow = 24;  // 24 split layout, 40 full layout (41 while a start-up prompt is open)
  bool spaceGraphics = true;   // stars and lamps; also ConfigurationRecord's space graphics
  std::vector<int16_t> ScreenSaveBuffer;  // large saved rectangles and the icon sheet's load area
  // The panel's fill tile: 6 rows of 4 plane bytes.
  std::vector<uint8_t> panelTile = {191, 191, 191, 72, 223, 223, 223, 36, 239, 239, 239, 18,
                                    253, 253, 253, 18, 251, 251, 251, 36, 247, 247, 247, 72};
  // Icons cut from the icon sheet, indexed by IconIndex (empty until BuildIconSet ran).
  std::vector<Image> icons;
  // The emblem rectangle (170,235)-(208,265) saved when the panel was drawn.
  Image emblem;
  // The icon sheet file found at start-up (FindIconSheet); empty: look it up again.
  std::string iconSheetFile;
  // The text-line list the list screens fill (file lists, library, data menu).
  std::vector<std::string> textLines;
  // The graphics cursor the vector fonts draw from, and the pen colour.
  int penX = 0;
  int penY = 0;
  int penColour = 15;
  bool inShutdown = false;  // the shut-down sequence is running
  // A picture over the whole screen (the sector map) hides the panel: the
  // lamps must not be drawn through it.
  bool panelCovered = false;
  // Keys that ended a message early and go on to the next read (GiveBackKey).
  std::vector<std::string> keysGivenBack;
  // Clock tick the last StatusLights step of a key wait was due at (-1: none yet).
  double lastLightTick = -1;
  uint64_t lampSteps = 0;  // StatusLights steps made in the run
  // Where NoCarrierNotice drew, what was there before and what it drew: the
  // notice goes again when the line comes back, unless something drew over it.
  struct {
    int x = 0, y = 0, page = 0;
    Image under, drawn;
  } noCarrier;
  bool SplitLayout() const { return TerminalBottomRow < 40; }
};
