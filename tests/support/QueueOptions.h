#pragma once
// Options of the peer programs, another workstation each, for the writers' queue of their
// process; taken out of the arguments before the peer reads its own:
//   --wait=<ms> --longest=<ms> --silence=<ms>   its waits (see engine::test_hooks::setQueueWaits)
//   --stop-at=doors|tickets|turns|beat|beating  it stops itself once at that step of the queue
//   --no-far                                    its system refuses byte offsets from 2^61 on
#include "EngineTestAccess.h"

#include <QStringList>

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
        else if (a == QLatin1String("--no-far"))
            engine::test_hooks::refuseFarBytes(true);
        else if (a.startsWith(QLatin1String("--stop-at="))) {
            using engine::test_hooks::QueueStep;
            const QueueStep step = value == QLatin1String("doors")     ? QueueStep::Doors
                                   : value == QLatin1String("tickets") ? QueueStep::Tickets
                                   : value == QLatin1String("turns")   ? QueueStep::TurnsLetGo
                                   : value == QLatin1String("beating") ? QueueStep::Beating
                                                                       : QueueStep::BeatLetGo;
            engine::test_hooks::stopAt(step);
        } else {
            ++it;
            continue;
        }
        it = args.erase(it);
    }
    engine::test_hooks::setQueueWaits(wait, longest, silence);
}
