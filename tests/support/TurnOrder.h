#pragma once
// The order in which workstations wrote, read from the rows they stored.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>

// How often a writer wrote again straight after its own line while every other one still had
// lines to write: a writer that has let go takes a new ticket behind those already waiting, so it
// writes again straight away only where none of the others was waiting (each of them kept off its
// processor between two of its turns); without the queue the one that has just committed takes
// the lock again first most of the time.
inline int againBeforeTheWaiting(const QStringList& tags, int lines)
{
    int n = 0;
    std::map<QString, int> written;
    QString last;
    for (const QString& t : tags) {
        const bool othersLeft = std::all_of(written.begin(), written.end(), [&](const auto& w) { return w.first == t || w.second < lines; });
        if (t == last && othersLeft && written.size() > 1) ++n;
        ++written[t];
        last = t;
    }
    return n;
}
