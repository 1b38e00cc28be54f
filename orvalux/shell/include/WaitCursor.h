#pragma once
// The wait cursor over the program while work runs. Any thread may ask for it
// (a worker that measures, a command on the user-interface thread); the cursor
// itself changes on the user-interface thread, in the order of the calls.
// Begin and end calls pair up; the cursor returns when the last one ends.
void BeginWaitCursor();
void EndWaitCursor();

// Shows the wait cursor while it lives.
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
