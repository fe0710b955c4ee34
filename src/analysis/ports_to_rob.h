// Ports to rob: the ports that sell equipment and have sold much of it (so
// their credits are high), written to GAME.BST.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Qelvar;

// The report's text (CR LF lines) from GAME.PRT: ports selling equipment
// with less than 86 per cent of it left, "*" for less than 50. False (with
// the message shown) when the port file exists but cannot be read.
// `listed` receives the number of ports in the list.
bool PortsToRobReport(Qelvar& qv, std::string_view gameName, std::string& text, size_t* listed = nullptr);

// The data-menu entry "Find/Save Ports To Rob": writes GAME.BST (not from a
// port file it could not read) and says how many ports it lists there.
void PortsToRob(Qelvar& qv, std::string_view gameName);
