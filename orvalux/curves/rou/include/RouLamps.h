#pragma once
// The standard-lamp files of the reflectance/transmittance page: every
// "*.LAMP" under the program's "Ref\Lamp\" folder and its sub-folders
// (symbolic links are not followed), listed in "Temp.dat" there.
#include <string>
#include <vector>

// Names in the order found: the path below the lamp folder without ".lamp".
std::vector<std::string> LoadLampList(const std::string& appDir);
std::string LampNameFromPath(const std::string& appDir, const std::string& path);
