#pragma once
// The program directory: every data file of the system is this directory plus a
// relative path. It is the folder of the running executable, with a trailing '/'.
#include <string>

namespace platform {

// Directory of the running executable (from /proc/self/exe), ending in '/'.
// Tests and tools may override it with SetProgramDir.
const std::string& ProgramDir();
void SetProgramDir(const std::string& dir);  // a missing trailing '/' is added

}  // namespace platform
