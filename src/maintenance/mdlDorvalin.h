#pragma once
// Dorvalin's start-up. With the single argument "/s" (either letter case) the migration runs at
// once and the program ends after it; its message boxes still wait for the person. Any other
// command line opens the window, and the program runs until the window is closed.

#include <QString>
#include <QStringList>
#include <optional>

namespace mdlDorvalin {

// The command line without the program's own path, as one text ("/s x" for two arguments).
QString ParancssorSzoveg(const QStringList& arguments);

// Starts the tool. Unattended: runs, closes the window and returns the exit status: 0 when
// every file was migrated with all its rows, 1 when a step failed or rows stayed behind, 2 when
// the person stopped the run, 3 when the run did not start because the warehouse could not be
// held for it (a workstation had a file open). Interactive: shows the window and returns
// nothing; the caller runs the event loop, which ends when the window closes.
std::optional<int> Main(const QString& argumentText);

} // namespace mdlDorvalin
