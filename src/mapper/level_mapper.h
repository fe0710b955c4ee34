// The level-diagram mapper (F6): the warps of the whole universe collected
// through the game's course plotter, without moving the ship.
//
// Level 1 plots a course from sector 1 to every sector no earlier course
// went through; level 2 does the same from a sector far from sector 1; level
// 3 plots to sector 1 from every sector the first two levels left without an
// outgoing warp, and writes the warp file GAME.WRP (the sector-file layout),
// which the data menu's merge brings into the database. Level 4 plots the
// courses PlotPlanner chooses from the warp file's warps until they stop
// revealing warps, and adds what they showed to the warp file (with a last
// line saying how level 4 ended). The routes are kept in GAME.LD; the level
// being run writes its scratch file GAME.TST, which becomes GAME.LD (level
// 1), joins it (level 2) or gives the warp file (levels 3 and 4) only once
// the level is done, so an ESC, a dropped line, the shut-down or a kill
// leaves the files of the levels before it as they were.
#pragma once

#include <string>

struct Qelvar;

// The F6 entry, while on line at the main command prompt or the computer
// prompt: shows the level-diagram panel, runs the chosen levels and puts the
// screen back.
void LevelDiagramMapper(Qelvar& qv);

// Ends the level whose plotting runs the way ESC does, for the shut-down,
// which may come from inside any key wait: levels 1 to 3 leave their files
// as they were before the level (the scratch file goes), level 4 keeps the
// warps it found in the warp file. Does nothing when no level runs.
void EndMapperLevel(Qelvar& qv);

// Plots a course from origin to every sector not yet seen, from the highest
// number down; a sector on a received route needs no course of its own.
// False when ESC (or the shut-down) ended it.
bool PlotAllSectors(Qelvar& qv, const std::string& origin);
