// Screen primitives (first cut: declarations land before their bodies).
#include "ui/screen.h"

#include "core/qelvar.h"

int DrawText(Qelvar& qv, std::string_view text, int x, int y, int fg, int bg, int advance) {
  return qv.platform.display.DrawText(text, x, y, fg, bg, advance);
}
void DrawPanelBox(Qelvar&, int, int, int, int, int, int, int, int) {}
void DrawFrame(Qelvar&, int, int, int, int, int, int, int) {}
void PressButton(Qelvar&, int, int, int) {}
void DrawStars(Qelvar&, int, int, int, int) {}
void ScrollTextWindow(Qelvar&, int, int, int, int, int, bool) {}
void XorText(Qelvar&, std::string_view, int, int) {}
void CentreText(Qelvar&, std::string_view, int, int) {}
void DrawMessageBar(Qelvar&) {}
void ClearMessageBar(Qelvar&) {}
void BarText(Qelvar&, int, std::string_view, int, int, int) {}
void ShowMessage(Qelvar&, std::string_view, int) {}
std::string EditField(Qelvar&, int, int, int, int, int) { return ""; }
int ChooseLine(Qelvar&, int) { return 3; }
void ToggleLayout(Qelvar&) {}
void RedrawStatus(Qelvar&) {}
void RedrawPercentField(Qelvar&) {}
bool FileExists(Qelvar&, std::string_view) { return false; }
std::string FindFile(Qelvar&, std::string_view) { return ""; }
std::string CurrentDirectory(Qelvar&) { return "C:\\"; }
void SelectDrive(Qelvar&, char) {}
void ListFiles(Qelvar&) {}
