// What a module holds outside the host's memory between calls (open files, connections) is given
// back when the host lets the library go: clear libvemoexc, clear functions, clear all, its exit.
// The library's code may stay loaded all the same (the host's loader keeps it), so every module
// gives back what it holds and takes it anew on its next use.
#pragma once

namespace vx {

/// Asks for `release` to run when the library is let go; asking again changes nothing.
void KRFon_let_go(void (*release)());
/// Runs every release asked for, the last asked first. The host calls it through the entry point.
void KRFlet_go();

}  // namespace vx
