#pragma once
// The option files of the program directory that switch features of an
// installation: "Orvalux.pas" (DEBUG), "Cal\Ra.cal" (RaShowNeg) and "mod.dat"
// (eighteen lines in fixed order). A missing file switches its features off.
#include <string>

class CSpecEngine;

// Fills the option globals of AppGlobals.h from the files under appDir (a
// directory with a trailing '/'); "mod.dat" also forces the engine's
// chromaticity correction and list calibration as its switches say.
// 1 when "Orvalux.pas" or "mod.dat" was read, else 0.
int ReadOptionFiles(const std::string& appDir, CSpecEngine& engine);
int ReadOptionFiles(const std::string& appDir);  // on g_SpecEngine
