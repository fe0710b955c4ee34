// State of the program core: the game, the keys, the notices of the main loop.
#pragma once

#include <functional>
#include <string>

struct Qelvar;

struct CoreState {
  std::string GameName;          // up to 8 characters, upper case
  int DosColoursFg = 7;          // the text colours restored at shut-down
  int DosColoursBg = 0;
  std::string key;               // the last key read: "", one char, or "\0" + scan code
  bool noCarrierShown = false;   // NoCarrierNotice shows once per run
  int statusLightCount = 0;      // StatusLights: 1..10
  int statusLightX = 110;
  int statusLightY = 209;
  std::string lfcr = "\n\r";     // the two-byte text LF CR the terminal uses
  // The shut-down sequence (close the line, close files, save busted ports,
  // write the .cfg, then exit 0). Set by start-up; every key wait calls it when
  // the platform asks to shut down (window closed, key script used up).
  std::function<void(Qelvar&)> shutdown;
};
