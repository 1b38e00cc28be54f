#pragma once
// The result records and the result list read the running program's settings
// through sources the program installs: the engine's instrument range, angle of
// view, lamp kind and fixture, the flux-lamp self-calibration and the phosphor
// bands the frame keeps. Installed once at start.
void InstallResultSources();
