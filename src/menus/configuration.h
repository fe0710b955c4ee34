// The per-game settings: GAME.cfg (four fixed lines, then key=value settings)
// and the configuration menu that edits them.
#pragma once

#include <string>
#include <string_view>

struct Qelvar;

// The settings load's defaults, before GAME.cfg is read: sound on, LPT1, COM2,
// no handshaking, alerts on classes 0 and 9, IRQ 3, 2400 baud, 1000 sectors;
// StarDock sector, trans-warp and planet-scanner answers emptied; busted-port
// flags re-created for the universe. Space graphics is left as it is.
void SetConfigurationDefaults(Qelvar& qv);

// The whole file as written: four CR LF lines, then every kept key=value line.
std::string ConfigurationText(const Qelvar& qv);
// Reads a file's text into the record. Missing or damaged fields keep the
// values they had. A universe size outside 1..20,000 is refused (the record
// keeps its size): the reason is returned, empty when everything was taken.
std::string ReadConfigurationText(Qelvar& qv, std::string_view text);

// GAME.cfg in the current directory (any case).
std::string ConfigurationFileName(const Qelvar& qv);
// Mode "in": reads GAME.cfg when it exists (false when there is none or it
// cannot be read). A file that cannot be read, one far larger than any
// settings file, or one whose universe size is refused, is reported on the
// message bar and marked (fileNotRead) so that nothing writes over it until the player changes a setting in
// the menu. Mode "out": writes it atomically, readable by its owner only (it holds the ship password); false
// with a message on the bar on failure. A file marked unread, or one its owner made read-only, is left as it
// is.
bool ReadConfigurationFile(Qelvar& qv);
bool WriteConfigurationFile(Qelvar& qv);

// The menu (F8, and start-up for a game without a .cfg): edits the record on
// screen, then on Enter puts the screen back and writes GAME.cfg.
void ConfigurationMenu(Qelvar& qv);
// One menu key as the loop reads it: 0..9 an item, 13 leave, P the printer
// destination, anything else ignored (other letters and most extended keys
// read as 0, Backspace/Tab as 8/9).
int ConfigurationMenuChoice(std::string_view key);
inline constexpr int kPrinterDestinationChoice = 80;
// The universe size after `size` on the menu's item 6: 1,000 to 5,000 in
// steps of 500, then 7,500, 10,000, 12,500, 15,000 and 20,000, then 1,000.
int NextUniverseSize(int size);
// Applies item 0..9 to the record. `bustedSaved` tracks the one busted-port
// save before the first universe-size change of a menu visit.
void ApplyConfigurationItem(Qelvar& qv, int item, bool& bustedSaved);
