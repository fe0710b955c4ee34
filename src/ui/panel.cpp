// Control panel and icon set (first cut).
#include "ui/panel.h"

#include "core/qelvar.h"

std::string FindIconSheet(Qelvar&) { return ""; }
bool ReadIconSheet(const Host&, std::string_view, Image*, std::string* error) {
  if (error) *error = "not built yet";
  return false;
}
std::string IconSheetBytes(const Image&) { return ""; }
bool DrawControlPanel(Qelvar&, Image&, std::string*) { return true; }
bool BuildIconSet(Qelvar&, std::string*) { return true; }
