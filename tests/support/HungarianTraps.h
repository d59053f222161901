#pragma once
// Texts on which a grouping, a join or a sort under the program's comparison can go wrong: the
// same word in another letter case, accented and plain letters, digraphs (cs, dzs, gy, ly, ny,
// sz, ty, zs) and their doubled forms, and an empty text. A test adds Null itself.
#include "Format.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>

namespace support {

inline QStringList hungarianDescriptions()
{
    return {QStringLiteral("Csavar"), QStringLiteral("csavar"), QStringLiteral("CSAVAR"), QStringLiteral("Cukor"),
            QStringLiteral("Ácsolat"), QStringLiteral("acél"), QStringLiteral("Acél"), QStringLiteral("Meccs"),
            QStringLiteral("meccs"), QStringLiteral("Mecs"), QStringLiteral("Bridzs"), QStringLiteral("briddzsel"),
            QStringLiteral("Gyűrű"), QStringLiteral("gyűrű"), QStringLiteral("Poggyász"), QStringLiteral("Gally"),
            QStringLiteral("gally"), QStringLiteral("Galy"), QStringLiteral("Nyél"), QStringLiteral("Könnyű"),
            QStringLiteral("Szög"), QStringLiteral("szög"), QStringLiteral("Hosszú"), QStringLiteral("Hattyú"),
            QStringLiteral("Tyúk"), QStringLiteral("Zsák"), QStringLiteral("zsák"), QStringLiteral("Rizzsel"),
            QStringLiteral("Zuhany"), QStringLiteral("Őrölt"), QStringLiteral("ŐRÖLT"), QStringLiteral("Öntvény"),
            QStringLiteral("Ontvény"), QString()};
}

inline QStringList hungarianPartners()
{
    return {QStringLiteral("Alfa Kft."), QStringLiteral("alfa kft."), QStringLiteral("Álfa Kft."), QStringLiteral("Gyár"),
            QStringLiteral("gyár"), QStringLiteral("Csiga Bt."), QStringLiteral("Zsilip"), QStringLiteral("Szél"),
            QStringLiteral("Lyuk Zrt."), QString()};
}

// Every row of a set, read to its end, as "field|field|..." with the texts case-folded: a group of
// texts equal but for letter case may show any of its spellings.
inline QStringList foldedRows(engine::Recordset& rs)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 0; i < rs.fieldCount(); ++i)
            row << (rs.value(i).isNull() ? QStringLiteral("<Null>") : ui::displayText(rs.value(i)).toCaseFolded());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace support
