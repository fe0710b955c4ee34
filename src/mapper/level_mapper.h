// The level-diagram mapper (F6): the warps of the whole universe collected
// through the game's course plotter, without moving the ship.
//
// Level 1 plots a course from sector 1 to every sector no earlier course
// went through; level 2 does the same from a sector far from sector 1; level
// 3 plots to sector 1 from every sector the first two levels left without an
// outgoing warp, and writes the warp file GAME.WRP (the sector-file layout),
// which the data menu's merge brings into the database. The routes are kept
// in GAME.LD, the level being run in its scratch file GAME.TST.
#pragma once

#include <string>

struct Qelvar;

// The F6 entry, while on line at the main command prompt or the computer
// prompt: shows the level-diagram panel, runs the chosen levels and puts the
// screen back.
void LevelDiagramMapper(Qelvar& qv);

// Plots a course from origin to every sector not yet seen, from the highest
// number down; a sector on a received route needs no course of its own.
// False when ESC (or the shut-down) ended it.
bool PlotAllSectors(Qelvar& qv, const std::string& origin);
