// Paired ports: neighbouring ports between which a trader can haul goods
// both ways, for a chosen pair of products, written to GAME.BST.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Qelvar;

// The pairs of type 1..4 over the classes and warps of SectorTable, in the
// order the report lists them, unmarked: "  12 <>   34 ". A pair is listed
// when the port of the second list has a warp to the port of list B (or C).
std::vector<std::string> FindPairedPorts(Qelvar& qv, int type);

// Marks the pairs whose ports are stocked at or near their maximum, from the
// port file: "* " in front for the first port, "*" behind for the second.
// False (with the message shown, the pairs unmarked) when the port file
// cannot be read.
bool MarkBestPairs(Qelvar& qv, std::string_view gameName, int type, std::vector<std::string>& pairs);

// The report's text (CR LF lines).
std::string PairedPortsReport(Qelvar& qv, int type, const std::vector<std::string>& pairs);

// Finds, marks and writes the pairs of one type with the progress texts on
// the message bar, and ends by saying what was written ("17 pairs written to
// G.BST"). Nothing is written when no pair was found ("No pairs found") or
// there is no port file. True when the report was written.
bool SavePairedPorts(Qelvar& qv, std::string_view gameName, int type);

// The data-menu entry "Find/Save Paired Ports": asks for the pair type.
void PairedPorts(Qelvar& qv, std::string_view gameName);
