#include "ArticleBook.h"

#include <QStringList>
#include <vector>

namespace articles {

using engine::Params;
using engine::Value;

RenameCounts renameInMovements(const std::shared_ptr<engine::Database>& vixrakt, const QString& oldDescription,
                               const QString& oldGoodsCode, const QString& newDescription)
{
    // The indexed, letter-case-blind comparison narrows the lines down to one description; the
    // binary one keeps only the lines that carry it exactly.
    const QString match = QStringLiteral(" WHERE MEGNEVEZES = ? AND MEGNEVEZES = ? COLLATE BINARY"
                                         " AND ARUKOD = ? COLLATE BINARY");
    const Params matchParams{Value(oldDescription), Value(oldDescription), Value(oldGoodsCode)};

    RenameCounts counts;
    engine::MultiFileTransaction t({vixrakt});
    for (const QString table : {QStringLiteral("BEVET"), QStringLiteral("KIVET")}) {
        // A line that another user holds for editing stops the whole rename, as a save of that
        // line would be refused. The lines are checked, not locked one by one: the write lock of
        // this transaction keeps every other save away until it ends, and thousands of row locks
        // would cost far more than the change itself.
        const Value ids = t.scalar(*vixrakt, QStringLiteral("SELECT group_concat(rowid) FROM ") + table + match, matchParams);
        std::vector<qint64> rowids;
        if (!ids.isNullOrEmpty())
            for (const QString& id : ids.asText().split(QLatin1Char(','), Qt::SkipEmptyParts))
                rowids.push_back(id.toLongLong());
        t.requireRowsFree(*vixrakt, table, rowids);
        Params params{Value(newDescription)};
        params.insert(params.end(), matchParams.begin(), matchParams.end());
        const int changed = t.execute(*vixrakt, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET MEGNEVEZES = ?") + match, params);
        (table == QLatin1String("BEVET") ? counts.bevet : counts.kivet) = changed;
    }
    t.commit();
    return counts;
}

} // namespace articles
