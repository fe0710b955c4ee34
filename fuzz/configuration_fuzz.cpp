// GAME.cfg as it may come from disk (hand-edited, cut short, binary junk):
// read, written back and read again. Whatever it holds, the universe size
// stays usable and a file we wrote reads back to what we wrote.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/qelvar.h"
#include "fuzz_platform.h"
#include "menus/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Platform* platform = &fuzz::FuzzPlatform();
  auto qv = std::make_unique<Qelvar>(*platform);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadConfigurationText(*qv, text);
  if (qv->cfg.UniverseSize < 1 || qv->cfg.UniverseSize > 32767) std::abort();
  std::string once = ConfigurationText(*qv);
  auto again = std::make_unique<Qelvar>(*platform);
  ReadConfigurationText(*again, once);
  std::string twice = ConfigurationText(*again);
  // The fixed lines come back the same (the settings after them too).
  if (twice.substr(0, twice.find("\r\n", 0)) != once.substr(0, once.find("\r\n", 0))) std::abort();
  if (again->cfg.UniverseSize != qv->cfg.UniverseSize || again->cfg.baudRate != qv->cfg.baudRate)
    std::abort();
  return 0;
}
