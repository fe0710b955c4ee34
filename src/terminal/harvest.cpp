#include "terminal/harvest.h"

#include "core/qelvar.h"

void HarvestLine(Qelvar&) {}
