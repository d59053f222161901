#include "TypeAhead.h"

#include "Module1.h"

namespace receipts {

bool findPrefix(engine::Recordset& rs, const QString& field, const QString& text)
{
    // The engine's pattern knows only * and ? as special characters: both stand for one
    // character of the candidate here, and the candidates are then checked literally.
    QString pattern = text;
    pattern.replace(QLatin1Char('*'), QLatin1Char('?'));
    pattern += QLatin1Char('*');
    const int fi = rs.fieldIndex(field);
    if (fi < 0)
        return false;
    for (int row : rs.matchingRows({{field, engine::Compare::Like, engine::Value(pattern)}})) {
        if (!Funcs::NullSzovegText(rs.valueAt(row, fi)).startsWith(text, Qt::CaseInsensitive))
            continue;
        rs.setAbsolutePosition(row);
        return true;
    }
    return false;
}

} // namespace receipts
