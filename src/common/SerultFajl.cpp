/*
 * Tells the user that a database file is damaged. SerultAdatbazis asks data::damageOf about the
 * resolved file and one table. When a cause comes back, it shows that cause through
 * SerultFajlUzenet.
 */
#include "SerultFajl.h"

#include "Database.h"
#include "Dialogs.h"
#include "WarehouseCheck.h"

namespace Module1 {

void SerultFajlUzenet(const QString& fajlNev, const QString& ok)
{
    ui::dialogs().message(QString::fromUtf8("A(z) %1 adatbázis sérült, a program nem ír bele.\n\n%2").arg(fajlNev, ok),
                          QString::fromUtf8("FIGYELEM! Sérült adatbázis!"), ui::Icon::Exclamation);
}

bool SerultAdatbazis(const QString& fajlNev, const QString& tabla)
{
    const QString ok = data::damageOf(engine::Database::resolvePath(fajlNev), tabla);
    if (ok.isEmpty())
        return false;
    SerultFajlUzenet(fajlNev, ok);
    return true;
}

} // namespace Module1
