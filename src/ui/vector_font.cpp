// Vector fonts (first cut).
#include "ui/vector_font.h"

#include "core/qelvar.h"

void DrawWideText(Qelvar&, int, int, std::string_view, int) {}
void DrawNarrowText(Qelvar&, int, int, std::string_view, int) {}
void TurtleDraw(Qelvar&, std::string_view) {}
