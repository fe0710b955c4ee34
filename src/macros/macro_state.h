// State of the macro engine and the macro slots.
#pragma once

#include <string>
#include <vector>

struct MacroState {
  std::vector<std::string> macroNames;   // the macro name table
  std::vector<std::string> macroTable;   // 1..20 keyboard macros
};
