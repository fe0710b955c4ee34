#include "mapper/level_mapper.h"

#include "core/qelvar.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "mapper/level_panel.h"
#include "mapper/mapper_command.h"
#include "mapper/routes.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

// The tune that ends each level.
constexpr std::string_view kLevelTune = "l16 b g";
// The target box inside the panel's status box.
constexpr int kTargetX = 208;
constexpr int kWordX = 198;

bool Stopping(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

// Whether the levels after this one may run.
enum class Next { Go, Stop };

struct MapperRun {
  std::string game;
  std::string status;
  std::string RouteFile() const { return game + ".LD"; }
  std::string ScratchFile() const { return game + ".TST"; }
};

void TargetBox(Qelvar& qv, std::string_view text, int x, int advance = 8) {
  qv.platform.display.FillBox(189, 103, 271, 113, 4);
  DrawText(qv, text, x, 105, 14, 4, advance);
}

void Engaged(Qelvar& qv, int level) {
  BarText(qv, 194, "Level " + std::to_string(level) + " Scanner, now engaged!", 14, 9);
}

// Why levels 2 and 3 cannot run yet: no route file, or one that holds no
// level (empty, or something other than a route file).
void NoLevelOne(Qelvar& qv, const MapperRun& run) {
  const std::string file = run.RouteFile();
  if (!qv.platform.host.FileExists(file))
    ShowMessage(qv, "Unable to locate .LD file. Do Level 1 first.", 1);
  else if (FileLength(qv, file) == 0)
    ShowMessage(qv, file + " is empty. Do Level 1 first.", 1);
  else
    ShowMessage(qv, file + " holds no levels: not a route file. Do Level 1 first.", 1);
}

void RemoveFile(Qelvar& qv, const std::string& name) {
  if (qv.platform.host.FileExists(name)) qv.platform.host.Remove(name);
}

// The game taken into its interrogation mode for a level; false when the
// level cannot run (the player was told, or pressed ESC).
bool Interrogate(Qelvar& qv) {
  qv.term.WatchMode = 6;
  switch (EnterInterrogation(qv)) {
    case Interrogation::Entered:
      return true;
    case Interrogation::Refused:
      return false;
    case Interrogation::Aborted:
      if (!Stopping(qv)) ShowMessage(qv, "LD Mapping Aborted!");
      return false;
  }
  return false;
}

// One course plot, its route kept in the open mapper file. An ESC that
// comes between the plotter's questions ends the plot with the game still
// asking for a sector, where the closing Q would be taken as the answer and
// the game left inside the plotter: the questions still open are answered
// first, so that the plot ends at the interrogation prompt. A second ESC
// gives that up too (a game that stopped answering); after a dropped line
// there is no one to answer. AbortKey holds ESC afterwards either way.
bool PlotCourse(Qelvar& qv, const std::string& origin, const std::string& target) {
  std::string command = "{send F}{FM >}{send " + origin + ";}{TO >}{send " + target + ";}{:}";
  WriteMapperText(qv, "]");
  if (MapperCommand(qv, command)) return true;
  if (Stopping(qv) || qv.platform.line.CarrierLost() == 1 || command.find("{send") == std::string::npos)
    return false;
  const std::string abort = qv.macro.AbortKey;
  qv.macro.AbortKey.clear();
  MapperCommand(qv, command);
  qv.macro.AbortKey = abort;
  return false;
}

bool OpenForRoutes(Qelvar& qv, const std::string& name) {
  if (OpenMapperFile(qv, name)) return true;
  ShowMessage(qv, "Unable to write " + name, 1);
  return false;
}

// After a level: the tune, and the bar cleared.
void LevelEnded(Qelvar& qv) {
  PlayMusic(qv, kLevelTune);
  ClearMessageBar(qv);
}

// What became of a level's plotting: false when it must not count (ESC, the
// shut-down, a file that could not be written); its file is then removed.
bool PlottingKept(Qelvar& qv, bool plotted, bool written, const std::string& file) {
  if (plotted && written) return true;
  RemoveFile(qv, file);
  if (Stopping(qv)) return false;
  if (!plotted)
    ShowMessage(qv, "LD Mapping Aborted!");
  else
    ShowMessage(qv, "Unable to write " + file + " - the level is not kept", 1);
  return false;
}

Next Level1(Qelvar& qv, MapperRun& run) {
  if (run.status != "Not Done") {
    BarText(qv, 22, "You have already done Level 1. Do you wish to erase it and start over? Y/N", 14, 9);
    std::string answer;
    while (answer != "Y" && answer != "N") {
      std::string key = WaitKey(qv);
      if (qv.core.shuttingDown) return Next::Stop;
      answer = key.size() == 1 ? UpperCase(key) : std::string();
    }
    ClearMessageBar(qv);
    // Level 1 stays as it is, and so does the status.
    if (answer == "N") {
      ShowMessage(qv, "Level 1 - All Done!");
      return Next::Go;
    }
  }
  Engaged(qv, 1);
  // The old routes go only once the game is ready for new ones.
  if (!Interrogate(qv)) return Next::Stop;
  if (run.status != "Not Done") RemoveFile(qv, run.RouteFile());
  if (!OpenForRoutes(qv, run.RouteFile())) return Next::Stop;
  ClearSeenMarks(qv);
  WriteMapperLine(qv, "Level 1");
  const bool plotted = PlotAllSectors(qv, "1");
  const bool written = CloseMapperFile(qv);
  LevelEnded(qv);
  if (!PlottingKept(qv, plotted, written, run.RouteFile())) return Next::Stop;
  run.status = "Level 1";
  ShowMessage(qv, "Level 1 - All Done!");
  return Next::Go;
}

// The level-2 routes appended to the route file behind their header, from
// the scratch file's first route line on.
bool AppendLevel2(Qelvar& qv, const MapperRun& run) {
  std::string text = "Level 2\r\n";
  LineSource source(qv, run.ScratchFile());
  std::string line;
  bool copying = false;
  while (source.Next(line)) {
    copying = copying || (line.find('>') != std::string::npos && !line.starts_with("<"));
    if (copying) text.append(line).append("\r\n");
  }
  if (source.Failed() || !qv.platform.host.AppendFile(qv.platform.host.Resolve(run.RouteFile()), text)) {
    ShowMessage(qv, "Unable to write " + run.RouteFile() + " - level 2 is not kept", 1);
    return false;
  }
  return true;
}

Next Level2(Qelvar& qv, MapperRun& run) {
  if (run.status == "Not Done") {
    NoLevelOne(qv, run);
    return Next::Stop;
  }
  if (run.status != "Level 1") {
    ShowMessage(qv, "You have already done this level. Now Aborting Level 2!", 1);
    return Next::Go;
  }
  Engaged(qv, 2);
  const std::string origin = FarthestSector(qv, run.RouteFile());
  if (!Interrogate(qv)) return Next::Stop;
  if (!OpenForRoutes(qv, run.ScratchFile())) return Next::Stop;
  ClearSeenMarks(qv);
  WriteMapperLine(qv, "Level 2");
  const bool plotted = PlotAllSectors(qv, origin);
  const bool written = CloseMapperFile(qv);
  LevelEnded(qv);
  if (!PlottingKept(qv, plotted, written, run.ScratchFile())) return Next::Stop;
  const bool appended = AppendLevel2(qv, run);
  RemoveFile(qv, run.ScratchFile());
  if (!appended) return Next::Stop;
  run.status = "Level 2";
  ShowMessage(qv, "Level 2 - All Done!");
  return Next::Go;
}

// The database as it was before level 3 used its table: loaded again from
// the sector file, or no table at all.
void RestoreDatabase(Qelvar& qv, const std::string& game, int loaded) {
  if (loaded == 1) {
    SaveBustedPorts(qv, game);
    LoadUniverseDatabase(qv, game, qv.db.KnownPercent);
  } else {
    CreatePlaceholderSectorTable(qv);
    qv.db.DatabaseLoaded = 0;
  }
}

// Courses to sector 1 from every sector the routes leave without a warp out.
bool PlotToSectorOne(Qelvar& qv) {
  const std::string target = "1";
  const int last = std::min(qv.cfg.UniverseSize, static_cast<int>(qv.db.SectorTable.size()) - 1);
  for (int s = 2; s <= last; ++s) {
    if (!NoWarpKnown(qv.db.SectorTable[static_cast<size_t>(s)])) continue;
    const std::string origin = std::to_string(s);
    TargetBox(qv, origin, kTargetX);
    if (!PlotCourse(qv, origin, target)) return false;
  }
  return true;
}

Next Level3(Qelvar& qv, MapperRun& run) {
  if (run.status == "Not Done") {
    NoLevelOne(qv, run);
    return Next::Stop;
  }
  if (run.status != "Level 2") {
    ShowMessage(qv, "You need to do Level 2 first. Now Aborting Level 3!", 1);
    return Next::Stop;
  }
  Engaged(qv, 3);
  // The game first: a refusal must find the database as it was.
  if (!Interrogate(qv)) return Next::Stop;
  TargetBox(qv, "Analyze", kWordX, 10);
  int loaded = 0;
  if (!BuildWarpsFromRoutes(qv, run.RouteFile(), run.game, loaded, 1)) return Next::Stop;
  if (!OpenForRoutes(qv, run.ScratchFile())) {
    RestoreDatabase(qv, run.game, loaded);
    return Next::Stop;
  }
  WriteMapperLine(qv, "Level 3");
  const bool plotted = PlotToSectorOne(qv);
  WriteMapperLine(qv, "");
  const bool written = CloseMapperFile(qv);
  if (!PlottingKept(qv, plotted, written, run.ScratchFile())) {
    if (!Stopping(qv)) RestoreDatabase(qv, run.game, loaded);
    return Next::Stop;
  }
  TargetBox(qv, "Level 3", kWordX, 10);
  ClearMessageBar(qv);
  const std::string saving = "Now saving to disk as " + run.game + ".WRP";
  BarText(qv, (640 - 8 * static_cast<int>(saving.size())) / 2, saving, 14, 9);
  int unused = 0;
  const bool saved = BuildWarpsFromRoutes(qv, run.ScratchFile(), run.game, unused, 2);
  ClearMessageBar(qv);
  // The routes go only once the warps they gave are safely on disk.
  if (saved) {
    RemoveFile(qv, run.RouteFile());
    RemoveFile(qv, run.ScratchFile());
  }
  RestoreDatabase(qv, run.game, loaded);
  LevelEnded(qv);
  if (saved) {
    run.status = "Finished";
    ShowMessage(qv, "All Done!");
  }
  return Next::Stop;
}

void RunLevels(Qelvar& qv, MapperRun& run, int choice) {
  const bool level1 = choice == 1 || choice == 4 || choice == 6;
  const bool level2 = choice == 2 || choice == 4 || choice == 5 || choice == 6;
  const bool level3 = choice == 3 || choice == 5 || choice == 6;
  Next next = Next::Go;
  if (level1) next = Level1(qv, run);
  if (next == Next::Go && level2 && !Stopping(qv)) next = Level2(qv, run);
  if (next == Next::Go && level3 && !Stopping(qv)) Level3(qv, run);
}

}  // namespace

bool PlotAllSectors(Qelvar& qv, const std::string& origin) {
  qv.term.LineBuffer.clear();
  MarkSeen(qv, ReadSector(origin, qv.cfg.UniverseSize));
  for (int t = qv.cfg.UniverseSize; t >= 1; --t) {
    if (IsSeen(qv, t)) continue;
    MarkSeen(qv, t);
    const std::string target = std::to_string(t);
    TargetBox(qv, target, kTargetX);
    if (!PlotCourse(qv, origin, target)) return false;
  }
  return true;
}

void LevelDiagramMapper(Qelvar& qv) {
  MapperState& m = qv.mapper;
  Display& d = qv.platform.display;
  if (qv.platform.line.CarrierLost() == 1) {
    ShowMessage(qv, "You need to be on-line to run this feature.", 1);
    return;
  }
  // An ESC left over from an earlier screen must not end this run.
  qv.macro.AbortKey.clear();
  m.interrogating = false;
  m.avoidsAnswered = false;
  MapperRun run;
  run.game = qv.core.GameName;
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 6, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 200);
  const int row = d.CursorRow(), col = d.CursorCol();

  LevelPanelResult panel = LevelDiagramPanel(qv, run.game);
  run.status = panel.status;
  const int choice = panel.choice.size() == 1 && panel.choice[0] >= '1' && panel.choice[0] <= '6'
                         ? panel.choice[0] - '0'
                         : 0;
  if (Stopping(qv)) {
    // nothing runs
  } else if (choice == 0) {
    // any other key runs nothing
  } else if (panel.unreadable) {
    ShowMessage(qv, UnreadableFileMessage(run.RouteFile(), panel.error), 1);
  } else if (run.status == "Finished") {
    ShowMessage(qv, "Delete the " + run.game + ".WRP file if you wish to start over.");
  } else {
    RunLevels(qv, run, choice);
  }

  CloseMapperFile(qv);
  qv.term.WatchMode = 0;
  if (Stopping(qv)) return;
  d.PutImage(0, 0, saved);
  ClearMessageBar(qv);
  d.Locate(row, col);
  if (split) PressButton(qv, 6, 15, 8);
  if (m.interrogating) {
    std::string leave = "{send Q}{%9}";
    MapperCommand(qv, leave);
    m.interrogating = false;
  }
  qv.term.fg = 7;
  qv.term.bg = 0;
}
