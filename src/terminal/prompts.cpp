#include "terminal/prompts.h"

#include "core/qelvar.h"

void RecognisePrompt(Qelvar&) {}
void ShowCommandHelp(Qelvar&) {}
