// Any text as a macro, a slot file and an offer line. The step parser runs
// the macro element by element (GOTO loops cut off after a few thousand
// steps) and must end with a message or the text used up, never a crash. An
// emptied variable is asked of the player; the fuzz keyboard is used up, so
// the question ends at once. A slot file we wrote from what was read reads
// back the same.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/qelvar.h"
#include "fuzz_platform.h"
#include "macros/haggling.h"
#include "macros/macro_files.h"
#include "macros/macro_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Platform* platform = &fuzz::FuzzPlatform();
  auto qv = std::make_unique<Qelvar>(*platform);
  qv->db.BustedFlags.assign(qv->cfg.UniverseSize + 1, 1);
  for (int i = 0; i < 24; ++i) qv->term.PromptTable[i] = std::to_string(i * 37);
  std::string text(reinterpret_cast<const char*>(data), size);
  qv->term.LineBuffer = text.substr(0, 80);

  std::string macro = text;
  for (int step = 0; step < 4096 && !macro.empty(); ++step) {
    MacroStep s = NextMacroStep(*qv, macro, text);
    // What is left is always a piece of the macro; what is sent is a piece
    // of it, a variable or an offer.
    if (macro.size() > text.size() || s.SendText.size() > text.size() + 32) std::abort();
  }

  // A haggle over any line: never more offers than its most, none worse
  // for the player than the port's figure.
  if (FirstOffer(*qv, "+", text)) {
    for (int i = 0; i < 2 * kMostOffers && NextOffer(*qv, text); ++i) {
      if (qv->macro.haggle.last < qv->macro.haggle.figure) std::abort();
    }
    if (qv->macro.haggle.offers > kMostOffers) std::abort();
  }

  ReadMacroSlotsText(*qv, text);
  std::string once = MacroSlotsText(*qv);
  auto again = std::make_unique<Qelvar>(*platform);
  ReadMacroSlotsText(*again, once);
  for (int slot = 9; slot <= 16; ++slot) {
    // A text beginning with "'" cannot be stored: the menu refuses it.
    if (!qv->macro.KeyMacroTable[slot].empty() && qv->macro.KeyMacroTable[slot][0] == '\'') return 0;
  }
  if (MacroSlotsText(*again) != once) std::abort();
  return 0;
}
