#pragma once
// The storage-document identifier of an (invoice number, partner name) pair: found in szlaid, or
// made there when the pair has none yet. The lookup runs when both values are set and again on
// every change of either; OnResult tells that id holds the pair's identifier.

#include "Database.h"

#include <QObject>
#include <memory>

class clsID : public QObject {
    Q_OBJECT
public:
    clsID();

    qint64 id() const { return id_; }
    QString Szamlaszam() const { return szamlaszam_; }
    void setSzamlaszam(const QString& v);
    QString EladoCimzett() const { return eladoCimzett_; }
    void setEladoCimzett(const QString& v);

signals:
    void OnResult();

private:
    void IdKeres();
    std::shared_ptr<engine::Database> db_;
    QString szamlaszam_, eladoCimzett_;
    qint64 id_ = 0;
};
