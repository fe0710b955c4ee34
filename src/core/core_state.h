// State of the program core: the game, the keys, the notices of the main loop.
#pragma once

#include <functional>
#include <string>

struct Qelvar;

struct CoreState {
  std::string GameName;  // up to 8 characters, upper case
  int DosColoursFg = 7;  // the text colours restored at shut-down
  int DosColoursBg = 0;
  std::string key;              // the last key read: "", one char, or "\0" + scan code
  bool noCarrierShown = false;  // NoCarrierNotice shows once per run
  int statusLightCount = 0;     // StatusLights: 1..10
  int statusLightX = 110;
  int statusLightY = 209;
  std::string lfcr = "\n\r";  // the two-byte text LF CR the terminal uses
  // The line --connect / --serial asked for, as a line= setting. Only once
  // it has been reached does it become commandLineLine: a line that failed
  // is not remembered for the next run.
  std::string lineAsked;
  // The line chosen on the command line, reached; it holds for the run over
  // whatever GAME.cfg says and is written back.
  std::string commandLineLine;
  // The line has been up this run (since it was last opened), and its drop
  // has been told on the message bar.
  bool lineWasUp = false;
  bool dropNoticeShown = false;
  bool running = false;       // the main loop runs (shut-down clears it)
  bool shuttingDown = false;  // the shut-down has begun; it runs once
  // Stands for the video BIOS question whether the adapter can show 640x350
  // in 16 colours. Our display always can; a test turns it off.
  bool adapterPresent = true;
  // The shut-down sequence (close the line, close files, save busted ports,
  // write the .cfg, then exit 0). Set by start-up; every key wait calls it when
  // the platform asks to shut down (window closed, key script used up).
  std::function<void(Qelvar&)> shutdown;

  // A paste being typed: its keys go to the game one per main-loop pass, as
  // typed keys do, before the keyboard is read again.
  std::string pasteKeys;
  size_t pasteNext = 0;
  // How many runs that drive the game (a macro, a routine, the mapper, the
  // universe scan) are under way; while one is, a paste asked for waits.
  int gameDriven = 0;
  bool pasteWaiting = false;
};
