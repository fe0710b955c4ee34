// The raised and sunken box that panels, buttons, lamps and menus are drawn
// with. It stands apart from the other screen primitives so that the key
// waits (which move the panel lamps) need nothing else of the screen.
#pragma once

struct Qelvar;

// A raised or sunken box: filled, outlined in `border`, bottom and right edges
// again in `shadow`; outer 1 adds a colour-8 outline one pixel outside.
void DrawPanelBox(Qelvar& qv, int x, int y, int width, int height, int border, int shadow, int fill,
                  int outer = 0);
