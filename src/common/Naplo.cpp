#include "Naplo.h"

#include "Module1.h"

#include <QDir>

namespace Module1 {

bool NaploIras(engine::Recordset* naplo, const QString& tevekenyseg, bool jogSzinttel, const QString& ablakNev,
               const QString& cimkeSzo)
{
    if (!naplo || !naplo->isOpen()) return false;
    try {
        // The log's fields by position, 0 to 9, as every writer has always addressed them.
        naplo->addNew();
        naplo->setValue(0, FelhasznaloKod);
        naplo->setValue(1, FelhasznaloNev);
        naplo->setValue(2, engine::Value(QDate::currentDate()));
        naplo->setValue(3, engine::Value::time(QTime::currentTime()));
        naplo->setValue(4, tevekenyseg);
        naplo->setValue(5, QDir::toNativeSeparators(QDir::currentPath()));
        if (jogSzinttel) naplo->setValue(6, JogosultsagSzint);
        if (!ablakNev.isEmpty()) {
            naplo->setValue(7, ablakNev);
            naplo->setValue(8, engine::Value(0));
            naplo->setValue(9, cimkeSzo + VerzioJel);
        }
        naplo->update();
        return true;
    } catch (const engine::DbError&) {
        naplo->cancelUpdate();
        return false;
    }
}

} // namespace Module1
