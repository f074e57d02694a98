// Alters a closed NeXus object file as another tool would leave it, for the Octave tests.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nexus_alter.hpp"

int main(int argc, char** argv) {
  namespace alter = vx::test::alter;
  if (argc == 4 && std::string(argv[2]) == "--truncate")
    return alter::truncate_file(argv[1], std::strtoull(argv[3], nullptr, 10)) ? 0 : 1;
  if (argc != 4) {
    std::fputs("usage: vx_alter_nexus FILE PATH CHANGE\n"
               "       vx_alter_nexus FILE --truncate BYTES\n"
               "CHANGE: FORM (the item replaced), group:CLASS, remove, swap:PATH or @NAME=FORM (an attribute);\n"
               "FORM: vlen, textN, int8, int16, int32, int64, uint32, int32be, float32, float64 or compound,\n"
               "optionally with dimensions: [3], [2,2], [] (a scalar) or [null]; without them one element;\n"
               "then optionally what the elements hold: (TEXT) for strings, (V,V,...) for numbers,\n"
               "taken in turn; without it \"abc...\" or 1, 2, 3, ...\n",
               stderr);
    return 2;
  }
  if (alter::apply(argv[1], argv[2], argv[3])) return 0;
  std::fprintf(stderr, "vx_alter_nexus: could not make the change %s at %s in %s\n", argv[3], argv[2], argv[1]);
  return 1;
}
