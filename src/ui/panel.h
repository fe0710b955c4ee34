// The main screen: the control panel under the terminal, its buttons, status
// fields, emblem and title, and the icon set cut from the icon sheet.
#pragma once

#include <string>
#include <string_view>

#include "platform/display.h"

struct Qelvar;
class Host;

// Where a file shipped with the program is: the current directory first (any
// case; a copy in the game's folder is used in place of ours), then the
// program's data directory (<exe dir>/data, then <exe dir>/../share/qelvar,
// then the configured install prefix). "" when none has it.
std::string FindDataFile(Qelvar& qv, std::string_view name);
// The icon sheet "qelvar.gfx", found as FindDataFile finds it.
std::string FindIconSheet(Qelvar& qv);
// Reads an icon sheet memory-image file (byte 253, segment, offset and length
// words, then one saved rectangle). False with a reason on a missing or damaged file.
bool ReadIconSheet(const Host& host, std::string_view path, Image* sheet, std::string* error);
// Writes one saved rectangle as a memory-image file (the icon sheet generator uses it).
std::string IconSheetBytes(const Image& sheet);

// Draws the whole main screen in the split layout (80x43 text grid, message
// bar, buttons, panel, emblem, status boxes, lamps) and builds the icon set.
// The emblem rectangle is saved into `emblem`. False (with the reason) when
// the icon sheet could not be read; the panel is then drawn without pictures.
bool DrawControlPanel(Qelvar& qv, Image& emblem, std::string* error = nullptr);
// Loads the sheet (qv.screen.iconSheetFile, else FindIconSheet), draws it at
// (8,10), cuts and decorates the icons into qv.screen.icons and puts the
// button pictures on the panel.
bool BuildIconSet(Qelvar& qv, std::string* error = nullptr);
