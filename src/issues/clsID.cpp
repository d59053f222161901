#include "clsID.h"

#include "Schema.h"

using engine::Value;

clsID::clsID()
    : db_(engine::Database::open(data::VixraktKmx))
{
}

void clsID::setSzamlaszam(const QString& v)
{
    if (v == szamlaszam_)
        return;
    szamlaszam_ = v;
    IdKeres();
}

void clsID::setEladoCimzett(const QString& v)
{
    if (v == eladoCimzett_)
        return;
    eladoCimzett_ = v;
    IdKeres();
}

// One read, and one insert when the pair is missing, in one transaction: two workstations never
// give one pair two identifiers, and the lookup cannot loop. Both values are bound. An engine
// error reaches the caller that set the value.
void clsID::IdKeres()
{
    if (szamlaszam_.isEmpty() || eladoCimzett_.isEmpty())
        return;
    const engine::Params pair{Value(szamlaszam_), Value(eladoCimzett_)};
    const QString find = QStringLiteral("SELECT ID FROM szlaid WHERE szla = ? AND ec = ? ORDER BY ID");
    db_->transaction([&] {
        Value found = db_->scalar(find, pair);
        if (found.isNullOrEmpty()) {
            db_->execute(QStringLiteral("INSERT INTO szlaid (szla, ec) VALUES (?, ?)"), pair);
            found = db_->scalar(find, pair);
        }
        id_ = found.asInt();
    });
    emit OnResult();
}
