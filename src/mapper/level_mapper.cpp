#include "mapper/level_mapper.h"

#include <algorithm>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "mapper/level4_progress.h"
#include "mapper/level_panel.h"
#include "mapper/mapper_command.h"
#include "mapper/plot_planner.h"
#include "mapper/routes.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

// The tune that ends each level.
constexpr std::string_view kLevelTune = "l16 b g";
// The target box inside the panel's status boxes.
constexpr int kTargetX = 208;
constexpr int kWordX = 198;
// Level 4's status word where the panel draws it: eight letters fit the box.
constexpr int kLevel4WordX = 192;
// After an ESC the plotter's open questions are answered for at most this
// long; a game that has not answered by then is left as it is.
constexpr double kAnswerSeconds = 1.0;

bool Stopping(Qelvar& qv) { return qv.core.shuttingDown || qv.platform.ShutdownRequested(); }

// Whether the levels after this one may run.
enum class Next { Go, Stop };

struct MapperRun {
  std::string game;
  std::string status;  // levels 1 to 3, as the panel read it
  std::string level4;  // level 4's own status
  std::string RouteFile() const { return game + ".LD"; }
  std::string ScratchFile() const { return game + ".TST"; }
};

// Level 1 to 3's target box is the panel's status box, level 4's its own.
void TargetBox(Qelvar& qv, std::string_view text, int x, int advance = 8, int textY = kStatusTextY) {
  qv.platform.display.FillBox(189, textY - 2, 271, textY + 8, 4);
  DrawText(qv, text, x, textY, 14, 4, advance);
}

void Engaged(Qelvar& qv, int level) {
  BarText(qv, 194, "Level " + std::to_string(level) + " Scanner, now engaged!", 14, 9);
}

// Why levels 2 and 3 cannot run yet: no route file, or one that holds no
// finished level (empty, cut short, or something other than a route file).
void NoLevelOne(Qelvar& qv, const MapperRun& run) {
  const std::string file = run.RouteFile();
  if (!qv.platform.host.FileExists(file))
    ShowPassingMessage(qv, "Unable to locate .LD file. Do Level 1 first.", 1);
  else if (FileLength(qv, file) == 0)
    ShowPassingMessage(qv, file + " is empty. Do Level 1 first.", 1);
  else
    ShowPassingMessage(qv, file + " holds no finished level. Do Level 1 first.", 1);
}

void RemoveFile(Qelvar& qv, const std::string& name) {
  if (qv.platform.host.FileExists(name)) qv.platform.host.Remove(name);
}

// Why a level stopped before its end, for the bar: ESC ("LD Mapping
// Aborted!"), the game's flood or the dropped line, each with what was kept
// (`kept`: level 4's figures; "" for levels 1 to 3, which keep nothing of a
// level cut short).
std::string StopMessage(const MapperState& m, int level, const std::string& kept) {
  std::string why = "LD Mapping Aborted!";
  if (m.halt == MapperState::Halt::kFlooded) why = "The game flooded the plotter!";
  if (m.halt == MapperState::Halt::kDropped) why = "The line dropped!";
  if (!kept.empty()) return why + " Level " + std::to_string(level) + " kept " + kept;
  if (m.halt == MapperState::Halt::kNone) return why;
  return why + " Level " + std::to_string(level) + " not kept; the files are as they were";
}

// The game taken into its interrogation mode for a level; false when the
// level cannot run (the player was told, or pressed ESC).
bool Interrogate(Qelvar& qv, int level) {
  qv.term.WatchMode = 6;
  switch (EnterInterrogation(qv)) {
    case Interrogation::Entered:
      return true;
    case Interrogation::Refused:
      return false;
    case Interrogation::Aborted:
      if (!Stopping(qv)) ShowPassingMessage(qv, StopMessage(qv.mapper, level, ""));
      return false;
  }
  return false;
}

// One course plot, its route kept in the open mapper file (and, for level
// 4, in qv.mapper.plotText). An ESC that comes between the plotter's
// questions ends the plot with the game still asking for a sector, where the
// closing Q would be taken as the answer and the game left inside the
// plotter: the questions still open are answered while the game answers
// them, for a second at most, so that one ESC ends the level at once even
// when the game keeps sending and never finishes the plot (a game far away
// still has the second to answer). The bar says at once that the ESC was
// taken. A game that floods the plot is left the same way; after a dropped
// line there is no one to answer. AbortKey holds ESC afterwards in every
// case, so that what follows ends as after an ESC.
bool PlotCourse(Qelvar& qv, const std::string& origin, const std::string& target) {
  MapperState& m = qv.mapper;
  std::string command = "{send F}{FM >}{send " + origin + ";}{TO >}{send " + target + ";}{:}";
  m.plotText.clear();
  m.plotBytes = 0;
  m.halt = MapperState::Halt::kNone;
  WriteMapperText(qv, "]");
  if (MapperCommand(qv, command)) return true;
  if (Stopping(qv)) return false;
  const std::string escape = "\x1b";
  if (m.halt == MapperState::Halt::kDropped) {
    qv.macro.AbortKey = escape;
    return false;
  }
  const std::string taken = m.halt == MapperState::Halt::kFlooded
                                ? "The game floods the plotter - the mapper is stopping..."
                                : "ESC taken - the mapper is stopping...";
  BarText(qv, (640 - 8 * static_cast<int>(taken.size())) / 2, taken, 14, 9);
  if (qv.platform.line.CarrierLost() != 1 && command.find("{send") != std::string::npos) {
    // What the game sends meanwhile is bounded as before, but the level
    // ends for the reason it ended.
    const MapperState::Halt why = m.halt;
    qv.macro.AbortKey.clear();
    MapperCommand(qv, command, kAnswerSeconds);
    m.halt = why;
  }
  qv.macro.AbortKey = escape;
  return false;
}

bool OpenForRoutes(Qelvar& qv, const std::string& name) {
  if (OpenMapperFile(qv, name)) return true;
  ShowPassingMessage(qv, "Unable to write " + name, 1);
  return false;
}

// A level's plotting runs into its scratch file; the shut-down ends it as
// ESC does (EndMapperLevel).
void LevelBegins(Qelvar& qv, int level, const MapperRun& run) {
  qv.mapper.levelRunning = level;
  qv.mapper.levelGame = run.game;
  qv.mapper.found.clear();
  qv.mapper.pendingPlot.reset();
  qv.mapper.keepPlotText = level == 4;
}

// After a level: the tune, and the bar cleared.
void LevelEnded(Qelvar& qv) {
  PlayMusic(qv, kLevelTune);
  ClearMessageBar(qv);
}

// What became of a level's plotting: false when it must not count (ESC, the
// shut-down, a file that could not be written); its file is then removed.
bool PlottingKept(Qelvar& qv, bool plotted, bool written, const std::string& file) {
  const int level = qv.mapper.levelRunning;
  qv.mapper.levelRunning = 0;
  if (plotted && written) return true;
  RemoveFile(qv, file);
  if (Stopping(qv)) return false;
  if (!plotted)
    ShowPassingMessage(qv, StopMessage(qv.mapper, level, ""));
  else
    ShowPassingMessage(qv, "Unable to write " + file + " - the level is not kept", 1);
  return false;
}

// The route file's lines, each ended with CR LF again (a last line that
// lost its line end, or LF alone, as an editor may leave them); false when
// it cannot be read.
bool RouteFileText(Qelvar& qv, const std::string& name, std::string& text) {
  LineSource source(qv, name);
  std::string line;
  while (source.Next(line)) text.append(line).append(kCrLf);
  return !source.Failed();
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
      ShowPassingMessage(qv, "Level 1 - All Done!");
      return Next::Go;
    }
  }
  Engaged(qv, 1);
  if (!Interrogate(qv, 1)) return Next::Stop;
  // The new routes go to the scratch file and replace the old ones only once
  // the level is done: until then the route file is what it was.
  if (!OpenForRoutes(qv, run.ScratchFile())) return Next::Stop;
  LevelBegins(qv, 1, run);
  ClearSeenMarks(qv);
  WriteMapperLine(qv, LevelHeader(1));
  const bool plotted = PlotAllSectors(qv, "1");
  if (plotted) WriteMapperLine(qv, LevelEndMark(1));
  const bool written = CloseMapperFile(qv);
  LevelEnded(qv);
  if (!PlottingKept(qv, plotted, written, run.ScratchFile())) return Next::Stop;
  if (!qv.platform.host.Rename(run.ScratchFile(), run.RouteFile())) {
    RemoveFile(qv, run.ScratchFile());
    ShowPassingMessage(qv, "Unable to write " + run.RouteFile() + " - level 1 is not kept", 1);
    return Next::Stop;
  }
  run.status = "Level 1";
  ShowPassingMessage(qv, "Level 1 - All Done!");
  return Next::Go;
}

// The route file with the level-2 routes behind level 1, from the scratch
// file's first route line on, written in one step (scratch file and rename).
bool AddLevel2(Qelvar& qv, const MapperRun& run) {
  std::string text;
  bool read = RouteFileText(qv, run.RouteFile(), text);
  text.append(LevelHeader(2)).append(kCrLf);
  LineSource source(qv, run.ScratchFile());
  std::string line;
  bool copying = false;
  while (source.Next(line)) {
    copying = copying || (line.find('>') != std::string::npos && !line.starts_with("<"));
    if (copying) text.append(line).append(kCrLf);
  }
  if (!read || source.Failed()) {
    ShowPassingMessage(qv, "Unable to read the routes - level 2 is not kept", 1);
    return false;
  }
  return ReplaceWholeFile(qv, run.RouteFile(), text);
}

Next Level2(Qelvar& qv, MapperRun& run) {
  if (run.status == "Not Done") {
    NoLevelOne(qv, run);
    return Next::Stop;
  }
  if (run.status != "Level 1") {
    ShowPassingMessage(qv, "You have already done this level. Now Aborting Level 2!", 1);
    return Next::Go;
  }
  Engaged(qv, 2);
  const std::string origin = FarthestSector(qv, run.RouteFile());
  if (!Interrogate(qv, 2)) return Next::Stop;
  if (!OpenForRoutes(qv, run.ScratchFile())) return Next::Stop;
  LevelBegins(qv, 2, run);
  ClearSeenMarks(qv);
  WriteMapperLine(qv, LevelHeader(2));
  const bool plotted = PlotAllSectors(qv, origin);
  if (plotted) WriteMapperLine(qv, LevelEndMark(2));
  const bool written = CloseMapperFile(qv);
  LevelEnded(qv);
  if (!PlottingKept(qv, plotted, written, run.ScratchFile())) return Next::Stop;
  const bool added = AddLevel2(qv, run);
  RemoveFile(qv, run.ScratchFile());
  if (!added) return Next::Stop;
  run.status = "Level 2";
  ShowPassingMessage(qv, "Level 2 - All Done!");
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
    ShowPassingMessage(qv, "You need to do Level 2 first. Now Aborting Level 3!", 1);
    return Next::Stop;
  }
  Engaged(qv, 3);
  // The game first: a refusal must find the database as it was.
  if (!Interrogate(qv, 3)) return Next::Stop;
  TargetBox(qv, "Analyze", kWordX, 10);
  int loaded = 0;
  if (!BuildWarpsFromRoutes(qv, run.RouteFile(), run.game, loaded, 1)) return Next::Stop;
  if (!OpenForRoutes(qv, run.ScratchFile())) {
    RestoreDatabase(qv, run.game, loaded);
    return Next::Stop;
  }
  LevelBegins(qv, 3, run);
  WriteMapperLine(qv, LevelHeader(3));
  const bool plotted = PlotToSectorOne(qv);
  WriteMapperLine(qv, "");
  if (plotted) WriteMapperLine(qv, LevelEndMark(3));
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
  // A new warp file: level 4 starts again from it.
  if (saved) {
    RemoveFile(qv, run.RouteFile());
    RemoveFile(qv, run.ScratchFile());
    RemoveFile(qv, Level4ProgressFileName(run.game));
  }
  RestoreDatabase(qv, run.game, loaded);
  LevelEnded(qv);
  if (!saved) return Next::Stop;
  run.status = "Finished";
  run.level4 = "Not Done";
  ShowPassingMessage(qv, "All Done!");
  return Next::Go;
}

// The route of the plot just made, its sectors from the origin on; {} when
// the game answered with no route or a line that is no route.
std::vector<int> PlottedRoute(Qelvar& qv) {
  std::vector<int> route;
  for (const std::string& element : RouteElements(qv.mapper.plotText)) {
    const int sector = RouteElementSector(element, qv.cfg.UniverseSize);
    if (sector == 0) return {};
    route.push_back(sector);
  }
  return route.size() >= 2 ? route : std::vector<int>();
}

// Level 4's figures, over every run since level 3, as its status line in the
// warp file and on the bar: "1423 warps found in 1500 plots".
std::string Figures(const PlotPlanner& planner) {
  return std::to_string(planner.WarpsRevealed()) + " warps found in " + std::to_string(planner.Plots()) +
         " plots";
}

// Level 4's warps into the warp file, with its status, and then what the
// planner learnt into the progress file: what the run found is kept whether
// it ended by itself (its planner stopped: a pass found nothing, or the plot
// limit), by ESC, a dropped line or the shut-down (every warp a plot showed is
// real). False when a file could not be written (the player was told).
bool KeepLevel4(Qelvar& qv, bool plotted) {
  MapperState& m = qv.mapper;
  m.levelRunning = 0;
  if (!m.planner) return false;
  PlotPlanner& planner = *m.planner;
  if (m.pendingPlot) planner.Withdraw(m.pendingPlot->first, m.pendingPlot->second);
  m.pendingPlot.reset();
  const char* status = !plotted                    ? "Level 4 stopped: "
                       : planner.StoppedByBudget() ? "Level 4 at its limit: "
                                                   : "Level 4 finished: ";
  long added = 0;
  if (!AddWarpsToWarpFile(qv, m.levelGame, m.found, status + Figures(planner), &added)) return false;
  // Only once the warps are kept: a pair kept as plotted would never be
  // plotted again, and the warp it showed would be lost.
  return WriteLevel4Progress(qv, m.levelGame, planner.Saved());
}

Next Level4(Qelvar& qv, MapperRun& run) {
  MapperState& m = qv.mapper;
  if (run.status != "Finished") {
    ShowPassingMessage(qv, "You need to finish Levels 1 to 3 first. Now Aborting Level 4!", 1);
    return Next::Stop;
  }
  std::vector<std::vector<int>> warps;
  std::string error;
  if (!ReadWarpFile(qv, run.game, warps, &error)) {
    ShowPassingMessage(qv, UnreadableFileMessage(run.game + ".WRP", error), 1);
    return Next::Stop;
  }
  // A level 4 that ran before goes on from where it stopped (a new warp file
  // has none to go on from).
  PlotPlanner::Progress progress;
  if (run.level4 != "Not Done" && !ReadLevel4Progress(qv, run.game, progress, &error)) {
    ShowPassingMessage(qv, UnreadableFileMessage(Level4ProgressFileName(run.game), error), 1);
    return Next::Stop;
  }
  m.planner.emplace(qv.cfg.UniverseSize);
  PlotPlanner& planner = *m.planner;
  // In ascending order, whatever order the warp file keeps, so that the
  // plots are the ones the simulation (tools/mapsim) measured.
  for (size_t s = 1; s < warps.size(); ++s) {
    std::sort(warps[s].begin(), warps[s].end());
    for (int w : warps[s]) planner.AddKnownWarp(static_cast<int>(s), w);
  }
  planner.Resume(progress);
  // The player runs it again after it stopped at its plot limit: it goes
  // on for half a universe's worth of plots more.
  if (planner.Limit() > 0 && planner.Plots() >= planner.Limit()) {
    const long more = std::max(1, qv.cfg.UniverseSize / 2);
    planner.SetLimit(planner.Plots() + more);
    ShowPassingMessage(
        qv, "Level 4 goes on past its plot limit: " + std::to_string(more) + " plots more at most");
  }
  Engaged(qv, 4);
  if (!Interrogate(qv, 4)) return Next::Stop;
  if (!OpenForRoutes(qv, run.ScratchFile())) return Next::Stop;
  LevelBegins(qv, 4, run);
  WriteMapperLine(qv, LevelHeader(4));
  planner.Start();
  bool plotted = true;
  int from = 0, to = 0;
  while (planner.Next(from, to)) {
    TargetBox(qv, std::to_string(to), kTargetX, 8, kLevel4TextY);
    m.pendingPlot = {from, to};
    if (!PlotCourse(qv, std::to_string(from), std::to_string(to))) {
      plotted = false;
      break;
    }
    m.pendingPlot.reset();
    const std::vector<int> route = PlottedRoute(qv);
    // The warps this answer is the first to show, as the planner takes them.
    std::vector<std::pair<int, int>> fresh;
    for (size_t i = 0; i + 1 < route.size(); ++i)
      if (route[i] >= 1 && route[i] <= qv.cfg.UniverseSize) {
        const std::vector<int>& out = planner.WarpsOut(route[i]);
        if (std::find(out.begin(), out.end(), route[i + 1]) == out.end())
          fresh.push_back({route[i], route[i + 1]});
      }
    planner.Answer(from, to, route);
    for (auto [a, b] : fresh) {
      const std::vector<int>& out = planner.WarpsOut(a);
      if (std::find(out.begin(), out.end(), b) != out.end()) m.found.push_back({a, b});
    }
  }
  if (plotted) WriteMapperLine(qv, LevelEndMark(4));
  const bool written = CloseMapperFile(qv);
  LevelEnded(qv);
  if (m.levelRunning == 0) return Next::Stop;  // the shut-down kept what was found
  const bool kept = KeepLevel4(qv, plotted);
  if (written) RemoveFile(qv, run.ScratchFile());
  if (!kept || Stopping(qv)) return Next::Stop;
  const bool limit = plotted && planner.StoppedByBudget();
  run.level4 = !plotted ? "Stopped" : limit ? "At Limit" : "Finished";
  TargetBox(qv, run.level4, kLevel4WordX, 10, kLevel4TextY);
  // The plot limit is no end of the warps: "7" goes on.
  if (limit)
    ShowPassingMessage(
        qv, "Level 4 at its plot limit, more warps likely: " + std::to_string(planner.WarpsRevealed()) +
                " found in " + std::to_string(planner.Plots()) + " plots");
  else if (plotted)
    ShowPassingMessage(qv, "Level 4 - All Done! " + Figures(planner) + "; no more expected");
  else
    ShowPassingMessage(qv, StopMessage(m, 4, Figures(planner)));
  return Next::Stop;
}

void RunLevels(Qelvar& qv, MapperRun& run, int choice) {
  const bool level1 = choice == 1 || choice == 4 || choice == 6 || choice == 8;
  const bool level2 = choice == 2 || choice == 4 || choice == 5 || choice == 6 || choice == 8;
  const bool level3 = choice == 3 || choice == 5 || choice == 6 || choice == 8;
  const bool level4 = choice == 7 || choice == 8;
  Next next = Next::Go;
  // All four levels on a finished mapper: level 4 alone is left to do.
  if (run.status != "Finished" || !level4) {
    if (level1) next = Level1(qv, run);
    if (next == Next::Go && level2 && !Stopping(qv)) next = Level2(qv, run);
    if (next == Next::Go && level3 && !Stopping(qv)) next = Level3(qv, run);
  }
  if (next == Next::Go && level4 && !Stopping(qv)) Level4(qv, run);
}

}  // namespace

void EndMapperLevel(Qelvar& qv) {
  MapperState& m = qv.mapper;
  if (m.levelRunning == 0) return;
  CloseMapperFile(qv);
  if (m.levelRunning == 4) KeepLevel4(qv, false);
  RemoveFile(qv, m.levelGame + ".TST");
  m.levelRunning = 0;
}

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
    ShowPassingMessage(qv, "You need to be on-line to run this feature.", 1);
    return;
  }
  // An ESC left over from an earlier screen must not end this run.
  qv.macro.AbortKey.clear();
  m.interrogating = false;
  m.avoidsAnswered = false;
  m.halt = MapperState::Halt::kNone;
  m.plotBytes = 0;
  // A dropped line ends the levels at once, and the universe scan's waits
  // go on as they were.
  struct EndOnDrop {
    MapperState& m;
    ~EndOnDrop() { m.endOnDrop = false; }
  } endOnDrop{m};
  m.endOnDrop = true;
  MapperRun run;
  run.game = qv.core.GameName;
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 6, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 200);
  const int row = d.CursorRow(), col = d.CursorCol();

  LevelPanelResult panel = LevelDiagramPanel(qv, run.game);
  run.status = panel.status;
  run.level4 = panel.level4;
  const int choice = panel.choice.size() == 1 && panel.choice[0] >= '1' && panel.choice[0] <= '8'
                         ? panel.choice[0] - '0'
                         : 0;
  if (Stopping(qv)) {
    // nothing runs
  } else if (choice == 0) {
    // any other key runs nothing
  } else if (panel.unreadable) {
    ShowPassingMessage(qv, UnreadableFileMessage(run.RouteFile(), panel.error), 1);
  } else if (run.status == "Finished" && choice <= 6) {
    ShowPassingMessage(qv, "Delete the " + run.game + ".WRP file if you wish to start over.");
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
  LeaveInterrogation(qv);
  qv.term.fg = 7;
  qv.term.bg = 0;
}
