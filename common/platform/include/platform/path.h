#pragma once
// Paths written the Windows way ("cal\set.dat", "Cal\Patt.sta") resolve against
// the Linux file system: backslashes become '/', and each component that already
// exists is matched without regard to case, so "CAL\Set.dat" opens cal/set.dat.
// Components that do not exist keep the spelling given, so a new file lands in
// the existing folder and no second folder differing only in case is ever made.
#include <string>

namespace platform {

// Resolve a path (absolute, or relative to the current directory).
std::string ResolvePath(const std::string& path);

// ProgramDir() + relative, resolved.
std::string AppFile(const std::string& relative);

// Creates every missing folder of the resolved path's parent (as resolved).
bool MakeParentDirs(const std::string& resolvedPath);

}  // namespace platform
