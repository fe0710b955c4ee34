// The one state object: every table and state variable the program knows by
// name, grouped per subsystem, and the machine it runs on. A test makes a
// fresh Qelvar over a test platform in one line.
#pragma once

#include "analysis/analysis_state.h"
#include "core/core_state.h"
#include "database/database_state.h"
#include "learning/learning_state.h"
#include "macros/macro_state.h"
#include "mapper/mapper_state.h"
#include "menus/config_state.h"
#include "platform/platform.h"
#include "terminal/terminal_state.h"
#include "ui/ui_state.h"

struct Qelvar {
  explicit Qelvar(Platform& p) : platform(p) {
    term.PromptTable[0] = "p)? :";
    term.PromptTable[9] = "p)?";
  }
  Platform& platform;
  CoreState core;
  ScreenState screen;
  ConfigurationRecord cfg;
  TerminalState term;
  DatabaseState db;
  LearnState learn;
  AnalysisState analysis;
  MapperState mapper;
  MacroState macro;
};
