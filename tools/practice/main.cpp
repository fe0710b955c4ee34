// qelvar-practice: a small local game server for trying QELVAR.
#include <cstdio>

int main() {
  std::fprintf(stderr, "qelvar-practice: the practice game is not built yet\n");
  return 0;
}
