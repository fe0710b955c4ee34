// The per-game settings kept in GAME.cfg.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ConfigurationRecord {
  std::string printerPort = "LPT1";
  int commPort = 2;
  int handshaking = 0;
  int irq = 3;
  long baudRate = 2400;
  int UniverseSize = 1000;
  std::string portAlert1 = "Class 0";
  std::string portAlert2 = "Class 9";
  int sound = 1;
  // Space graphics lives in ScreenState (it is on from program start and not
  // reset by a settings load). Planet scanner, trans-warp drive and the ship
  // password live in PromptTable entries 22, 21 and 20.
  // Every key=value line after the four fixed lines, in file order, known or not.
  std::vector<std::pair<std::string, std::string>> extra;

  // GAME.cfg exists but could not be read (or was refused as damaged): the
  // record holds defaults, not the player's settings, so nothing writes over
  // the file until the player changes a setting in the configuration menu.
  bool fileNotRead = false;
  // The player was told this run that GAME.cfg is read-only and left alone.
  bool readOnlyTold = false;
};
