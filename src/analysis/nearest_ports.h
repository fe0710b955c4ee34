// Nearest ports: every port within a few warps of a sector, with its class
// and distance, nearest first.
#pragma once

#include <string>
#include <vector>

struct Qelvar;

// The ports within `distance` warps of `start` as the panel lists them
// ("  12 : BBS (1)"), nearest first, ties in the order the sectors were
// reached (by the sectors they were reached from, then by warp slot). The
// start itself is never listed. At most 699 sectors are met.
std::vector<std::string> NearestPortEntries(Qelvar& qv, int start, int distance, bool avoid = true);

// The data-menu entry "Display Nearest Ports": asks for the start and the
// distance, shows the list in the result panel, ends with "All Done!".
void NearestPorts(Qelvar& qv);
