// State of the level-diagram mapper and the universe scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mapper/plot_planner.h"
#include "terminal/terminal_state.h"

struct MapperState {
  // The one file the mapper keeps open: the route file (GAME.LD) or its
  // scratch file (GAME.TST) while a level runs. Route lines are written to it
  // as they arrive, so it grows with the run.
  OpenFile openFile;
  std::string openFileName;
  bool writeFailed = false;  // a write to the open file failed since it was opened

  // Seen marks, 1..UniverseSize (index 0 unused): 1 once the sector has been
  // a target or has stood on a received route.
  std::vector<int16_t> seen;

  // The game is in its interrogation mode because of this run: the run's end
  // leaves it again.
  bool interrogating = false;
  // The text cursor as it was after entering the interrogation mode.
  int cursorRow = 1;
  int cursorCol = 1;

  // The level whose plotting runs (1..4, 0 for none), for the game named:
  // the shut-down ends it as ESC does.
  int levelRunning = 0;
  std::string levelGame;
  // Level 4: the warps this run's plots showed first, in the order shown,
  // and the planner, which counts the plots and warps of every run so far.
  std::vector<std::pair<int, int>> found;
  std::optional<PlotPlanner> planner;
  // The course being plotted, not yet answered: a run that ends meanwhile
  // leaves it to be plotted again.
  std::optional<std::pair<int, int>> pendingPlot;
  // The route rows of the plot being made, joined by a blank: level 4
  // alone reads them (keepPlotText).
  std::string plotText;
  bool keepPlotText = false;
  // The bytes of the plot being made that went to the open mapper file and
  // to plotText: a game that sends more than a plot holds floods.
  long plotBytes = 0;
  // Why the mapper's levels stop before their end, besides ESC and the
  // shut-down: the game flooded a plot, or (while the F6 mapper runs,
  // endOnDrop) the line dropped.
  enum class Halt { kNone, kFlooded, kDropped };
  Halt halt = Halt::kNone;
  bool endOnDrop = false;

  // The course plotter's avoids question has been answered while the line
  // still ends with it.
  bool avoidsAnswered = false;

  // The universe scan's progress bar: received lines counted up to the step,
  // then the bar grows by one column (184 .. 267).
  int lineCounter = 0;
  int barColumn = 184;
  int barStep = 17;
};
