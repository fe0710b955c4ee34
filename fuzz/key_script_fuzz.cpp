// Key scripts and command lines of any bytes: read without crashing, and every
// key read from a script is one character or byte 0 with a scan code.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<KeyStep> steps;
  std::string error;
  if (ParseKeyScript(text, &steps, &error)) {
    for (const KeyStep& s : steps) {
      if (s.kind == KeyStep::Key) {
        bool oneKey = s.text.size() == 1 ? s.text[0] != '\0' : (s.text.size() == 2 && s.text[0] == '\0');
        if (!oneKey) std::abort();
      }
      if (s.kind == KeyStep::Wait && s.ms < 0) std::abort();
      if ((s.kind == KeyStep::Until || s.kind == KeyStep::Shot) && s.text.empty()) std::abort();
    }
  } else if (error.rfind("line ", 0) != 0) {
    std::abort();  // a refusal always names the line
  }

  // The same bytes as text arriving on the line, awaited by an <until>.
  QueueKeyboard keys;
  keys.Push("x");
  keys.Received(data, size);
  (void)keys.Read();

  // And as a command line, split at NULs.
  std::vector<std::string> args{"qelvar"};
  std::string current;
  for (char c : text) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  args.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  PlatformOptions options;
  std::string message;
  (void)ParseCommandLine(int(argv.size()), argv.data(), &options, &message);
  return 0;
}
