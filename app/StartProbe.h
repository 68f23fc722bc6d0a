#pragma once
// A switch for timing the program from outside (bench/bench_start.cpp): with HV_EXIT_AT_IDLE
// set, the program reports on its standard output the moment its event loop first waits
// after the main window is shown, then shows each page the variable names in turn
// ("log,chart,planner,heart", may be empty) and reports when the loop waits again, and
// ends at once: nothing is saved, the diary is left as it was read.
//
// Lines: "idle <ns>", then "page <name> <ns at the switch> <ns idle again>", then "end";
// times are of the monotonic clock, which the measuring process shares.

class TfrmMain;

// Whether the switch is set.
bool StartProbeRequested();
// Arms the probe; call right before the main loop starts.
void ArmStartProbe(TfrmMain *AForm);
