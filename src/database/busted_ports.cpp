#include "database/busted_ports.h"

#include "core/qelvar.h"
#include "database/universe.h"

void SaveBustedPorts(Qelvar&, std::string_view) {}

void DeleteBustedPorts(Qelvar& qv, std::string_view) { RecreateBustedFlags(qv); }

std::string BustedListText(const Qelvar&) { return {}; }
