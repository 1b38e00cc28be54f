#pragma once
// The companion programs the main window starts from its menu: one table of
// command, program file (relative to the program directory) and whether the
// main window waits for it. A program is started with its path and an empty
// argument list, never through a shell, with Orvalux's environment and
// current folder.
//
// A program that "waits" hides the main window until it ends. The event loop
// keeps running meanwhile (the measurement request server, the series and the
// status line go on), and the hidden window takes no input until the program
// has ended. The others run beside Orvalux and may be started several times.
#include <string>
#include <vector>

class QWidget;

struct ProgramLaunch {
    int id;            // the menu command
    const char* file;  // program directory + this, written the Windows way
    bool waits;
};

const std::vector<ProgramLaunch>& LaunchTable();
// Null for a command that starts no program.
const ProgramLaunch* FindLaunch(int id);
// The program's full path (its folders matched case-insensitively where they exist).
std::string LaunchPath(const ProgramLaunch& entry);

// Starts the program. A waiting launch returns once the program has ended.
// A program that is missing or cannot start says "Can not run this file."
// with its full path; false then.
bool RunLaunch(QWidget& mainWindow, const ProgramLaunch& entry);

// True while a waiting launch runs.
bool WaitingForProgram();
