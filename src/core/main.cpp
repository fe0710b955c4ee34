// QELVAR: a communications terminal and playing aid for TradeWars 2002.
#include <cstdio>

int main() {
  std::fprintf(stderr, "qelvar: start-up is not built yet\n");
  return 0;
}
