#pragma once
// A window into the simulator's save writes, for the kill test. With ROOFTOP_TEST_SAVE_TRACE=FILE
// the simulator appends one line to FILE at each moment of every write of the save ("begin",
// "written", "synced", "replaced", "done"; see prefsfile::WriteStep), written straight to the file
// so that a process killed at any instant has reported every moment it reached. With
// ROOFTOP_TEST_SAVE_HOLD_MS=N (0 to 1000) it also waits N ms after each moment but "done", which
// widens the window in which a write is in progress so that a kill can be aimed inside it. The
// order of the write's steps is unchanged. Without these variables nothing is installed.
namespace game {
/// Installs the trace when asked to; false (with a line on stderr) when a variable is unusable.
bool installSaveTrace();
}  // namespace game
