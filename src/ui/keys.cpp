// Key waits (first cut).
#include "ui/keys.h"

#include "core/qelvar.h"

std::string PollKey(Qelvar&) { return ""; }
std::string WaitKey(Qelvar&) { return "\r"; }
bool TimedWait(Qelvar&, double) { return false; }
void CheckShutdown(Qelvar&) {}
void StatusLights(Qelvar&) {}
