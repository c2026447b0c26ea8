// Prints the path the platform reports for the running executable; the shell
// tests start it under links and names of their choosing.
#include <cstdio>

#include "system/Files.h"

int main() {
  std::fputs(ExecutablePath().c_str(), stdout);
  return 0;
}
