#pragma once
// One single test asked for by another part of the program (the measurement
// request server), run by the same series as the operator's Test command.
//
// Call RequestSingleTest on the user-interface thread (a worker hands the call
// over with orva::RunOnUiThread). It starts a single, untimed series on the
// list view's measurement thread and returns at once; `done` runs later on
// the user-interface thread, exactly once, with the outcome of the test. The
// result has already been stored in the run (list row, current result, panes,
// automatic saves) when `done` runs.
//
// The caller keeps g_bPipeRequest set while its request waits, as the
// operator's messages of the test are suppressed by that flag, not by this
// call.
#include <functional>
#include <string>

#include "SpecData.h"

class CVesmarView;

struct MeasureOutcome {
    enum Kind {
        Stored,    // the test stored one result: `data`
        NoResult,  // the test ended as done without a result (an overflow)
        Failed,    // the test failed or was cancelled: `text` is its status line
        Busy,      // a series was already running; nothing was started
    };
    Kind kind = Failed;
    CSpecData data;
    std::string text;
};
using MeasureDone = std::function<void(const MeasureOutcome&)>;

// Starts the test; false (and `done` called at once with Busy) while a series
// runs.
bool RequestSingleTest(CVesmarView& view, MeasureDone done);
