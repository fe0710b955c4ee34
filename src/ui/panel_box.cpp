#include "ui/panel_box.h"

#include "core/qelvar.h"

void DrawPanelBox(Qelvar& qv, int x, int y, int width, int height, int border, int shadow, int fill,
                  int outer) {
  Display& d = qv.platform.display;
  d.FillBox(x, y, x + width, y + height, fill);
  d.Box(x, y, x + width, y + height, border);
  d.Line(x, y + height, x + width, y + height, shadow);
  d.Line(x + width, y, x + width, y + height, shadow);
  if (outer == 1) d.Box(x - 1, y - 1, x + width + 1, y + height + 1, 8);
}
