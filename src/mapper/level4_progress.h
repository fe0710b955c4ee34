// Level 4's progress between runs, in GAME.LV4 beside the warp file: what
// the course plots taught the planner besides the warps (those go into
// GAME.WRP), so that a run that goes on from an earlier one plots no pair
// again, keeps its figures and spends only what is left of its plot limit.
//
//   Level 4 progress
//   plots 1460
//   warps 726
//   limit 1500
//   class 103 40 17     a class of pairs: its plots and the warps they showed
//   tried 12 45         a course plotted
//   no 12 47            a pair shown to be no warp
//
// One item a line, CR LF; a line the reader does not know is passed over.
// The file is rewritten whole (scratch file and rename) after the warp file,
// so a crash between the two leaves an older progress, which only costs a
// few plots again; a new warp file (level 3) takes the progress with it.
#pragma once

#include <string>
#include <string_view>

#include "mapper/plot_planner.h"

struct Qelvar;

std::string Level4ProgressFileName(std::string_view gameName);
// The progress kept for gameName; a missing file is no progress. False (and
// `error` says why) when the file is there and cannot be read.
bool ReadLevel4Progress(Qelvar& qv, std::string_view gameName, PlotPlanner::Progress& progress,
                        std::string* error);
// Writes it whole; false when it could not be written (the player was told).
bool WriteLevel4Progress(Qelvar& qv, std::string_view gameName, const PlotPlanner::Progress& progress);
