// Ctrl-C and SIGTERM: the first asks every render to stop cleanly (finished
// files stay, unfinished ones leave nothing); a second one ends the program
// at once, as it would without lumpet-render's handler.
#pragma once

// From now on SIGINT and SIGTERM ask for a stop instead of ending the program.
void stopRendersOnSignals();

// True once a stop was asked for; any thread may ask, at any time.
bool stopRequested();
