// Lines of the port file GAME.PRT as the universe scan stores them from the
// game's port report: the sector, a blank, then the fuel ore, organics and
// equipment fields of 12 characters each (a sign, "-" where the port buys,
// the amount in 5 columns, a blank, the percentage in 3 and "%", a blank).
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

struct Qelvar;

struct PortProduct {
  bool buys = false;
  long amount = 0;
  int percent = 0;
};

// A port's line from what its commerce report showed.
std::string PortReportText(const Qelvar& qv, int sector, const std::array<PortProduct, 3>& products);
// The line of a port whose class is known and whose amounts are not yet:
// the class's signs, the amounts blank.
std::string PortClassText(const Qelvar& qv, int sector, int portClass);
// The line's amounts are blank (a port known by its class only).
bool ClassOnlyPortLine(const Qelvar& qv, std::string_view line);
// The record's class for a port line from its signs ("P1".."P8"); two
// blanks for a line without a sign in the first product's column.
std::string ClassOfPortLine(const Qelvar& qv, std::string_view line);

// Brings port lines into GAME.PRT by sector, in ascending sector order, with
// every other line of the file kept as it is: a line replaces the sector's
// line, an empty one takes the sector's port out, and a class-only line
// leaves a line of the same class as it stands (it keeps its amounts). A
// file that cannot be read, or one laid out for the other sector width, is
// left as it is (told); false then, and when the new file could not be written.
bool StorePortLines(Qelvar& qv, std::string_view gameName, const std::map<int, std::string>& lines);
