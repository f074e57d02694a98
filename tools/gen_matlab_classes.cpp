// Writes the MATLAB-side classdef file of every library class, with its help, into the classes
// folder given, beside the folder's Contents.m; and the help of the MEX file, libvemoexc.m, into the
// MEX folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "binding/matlab_classdef.hpp"
#include "gateways/class_help.hpp"
#include "gateways/class_list.hpp"

namespace {

int failures = 0;

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path);
  f << text;
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CLASS_FOLDER MEX_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path classes = argv[1];
  const std::filesystem::path mex = argv[2];
  std::filesystem::create_directories(classes);
  std::filesystem::create_directories(mex);
  vx::LibraryClasses::for_each([&](auto type) {
    using C = typename decltype(type)::type::record;
    write(classes / (std::string(C::class_name) + ".m"), vx::matlab_classdef<C>(vx::class_help<C>()));
  });
  // Comments only, for `help`; a call of libvemoexc finds the MEX file beside its help first. The
  // operations of no class have their help in the contents: every KRT*.m of the folder is a class.
  write(classes / "Contents.m", vx::matlab_comment(vx::contents_help()));
  write(mex / "libvemoexc.m", vx::matlab_comment(vx::library_help()));
  return failures == 0 ? 0 : 1;
}
