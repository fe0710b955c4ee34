#include "ui/text_exit.h"

#include <cstdio>

#include "core/qelvar.h"

void EndOnTextScreen(Qelvar& qv, const std::vector<std::string>& lines, int status) {
  Platform& p = qv.platform;
  Display& d = p.display;
  d.SetTextMode(true);
  d.ScrollWindow(1, 1, d.TextRows(), 80, 0, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    d.Locate(static_cast<int>(i) + 1, 1);
    d.Print(lines[i], 7);
    std::fprintf(stderr, "qelvar: %s\n", lines[i].c_str());
  }
  // Without this the window would close the moment the message was drawn.
  if (p.PlayerAtTheWindow()) {
    while (!p.ShutdownRequested() && p.keyboard->Read().empty()) p.Idle();
  }
  p.Finish();
  if (p.exit) p.exit(status);
}
