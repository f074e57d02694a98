// Writes the MATLAB-side classdef file of every library class into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gateways/class_list.hpp"
#include "binding/matlab_classdef.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  int failures = 0;
  vx::LibraryClasses::for_each([&](auto type) {
    using C = typename decltype(type)::type::record;
    const auto path = out / (std::string(C::class_name) + ".m");
    std::ofstream f(path);
    f << vx::matlab_classdef<C>();
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  });
  return failures == 0 ? 0 : 1;
}
