#pragma once
// The program's windows by name: every window that one window opens from another, registered
// with the opener registry. main() calls it once before the main window is made; the tests of
// the menu wiring call the same function.
void AblakokRegisztralasa();
