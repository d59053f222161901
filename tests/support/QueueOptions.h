#pragma once
// Options of the peer programs, another workstation each, for the writers' queue of their
// process; taken out of the arguments before the peer reads its own:
//   --wait=<ms> --longest=<ms> --silence=<ms>   its waits (see engine::test_hooks::setQueueWaits)
//   --stop-at=<step>[:<n>]                      it stops itself the n-th time (once: the first) it
//                                               reaches that step of the queue: doors, tickets,
//                                               turns, beat, beating, woken, served
#include "EngineTestAccess.h"

#include <QStringList>
#include <algorithm>

inline void takeQueueOptions(QStringList& args)
{
    int wait = 0, longest = 0, silence = 0;
    for (auto it = args.begin(); it != args.end();) {
        const QString a = *it;
        const QString value = a.section(QLatin1Char('='), 1);
        if (a.startsWith(QLatin1String("--wait=")))
            wait = value.toInt();
        else if (a.startsWith(QLatin1String("--longest=")))
            longest = value.toInt();
        else if (a.startsWith(QLatin1String("--silence=")))
            silence = value.toInt();
        else if (a.startsWith(QLatin1String("--stop-at="))) {
            using engine::test_hooks::QueueStep;
            const QString step = value.section(QLatin1Char(':'), 0, 0);
            const QueueStep at = step == QLatin1String("doors")     ? QueueStep::Doors
                                 : step == QLatin1String("tickets") ? QueueStep::Tickets
                                 : step == QLatin1String("turns")   ? QueueStep::TurnsLetGo
                                 : step == QLatin1String("beating") ? QueueStep::Beating
                                 : step == QLatin1String("woken")   ? QueueStep::Woken
                                 : step == QLatin1String("served")  ? QueueStep::ServedPast
                                                                    : QueueStep::BeatLetGo;
            engine::test_hooks::stopAt(at, std::max(1, value.section(QLatin1Char(':'), 1).toInt()));
        } else {
            ++it;
            continue;
        }
        it = args.erase(it);
    }
    engine::test_hooks::setQueueWaits(wait, longest, silence);
}
