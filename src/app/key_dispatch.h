// Key dispatch: every key the main loop reads either goes to the game or
// starts one of the program's features, with the small framing around each
// (panel buttons shown pressed, the screen put back, a carriage return or a
// redisplay command sent to the game when the feature changed the screen).
#pragma once

#include <functional>
#include <string>

struct Qelvar;

// A one-character key: Ctrl-P, Ctrl-B, Ctrl-C, Ctrl-Y, Ctrl-Z start features;
// every other key goes to the line while the carrier is present.
void OrdinaryKeyDispatch(Qelvar& qv, const std::string& key);
// A two-character key (byte 0, scan code): F1..F10 start the feature screens,
// every other extended key goes to the macro engine. Empties the key.
void ExtendedKeyDispatch(Qelvar& qv, std::string& key);

// Ctrl-Y: reload the configuration, the database or both.
void ReloadMenu(Qelvar& qv);

// The framings, with the feature given, so each can be run on its own.
// F5: the sector map over the panel area; afterwards the panel and stars come
// back and, at the command prompt, "D" + CR makes the game show the sector again.
void SectorMapFramed(Qelvar& qv, const std::function<void(Qelvar&)>& sectorMap);
// F8: the configuration menu with panel button 8 shown pressed; the text cursor is put back.
void ConfigurationFramed(Qelvar& qv);
// F9: the shell (true when it ran); one carriage return afterwards while the
// carrier is present, so the game redraws its prompt in the emptied window. A
// shell that was refused took nothing away, and nothing is sent.
void ShellFramed(Qelvar& qv, const std::function<bool(Qelvar&)>& shell);
// F10: the utility menu; one carriage return when it says the game screen needs a refresh.
void UtilityFramed(Qelvar& qv, const std::function<bool(Qelvar&)>& utilityMenu);
// Other extended keys: the macro engine with panel button 7 shown pressed.
void MacroKeyFramed(Qelvar& qv, const std::string& key,
                    const std::function<void(Qelvar&, const std::string&)>& engine);
