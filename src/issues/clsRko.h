#pragma once
// The VAT-warehouse storage document of one invoice, in three copies: the driver chooses the
// receipt (Irany 0) or the issue form, gathers the copies with the invoice's goods summed by
// customs tariff number, and shows them in the report's preview, from which they are printed.

#include "Report.h"

#include <QObject>
#include <memory>

class clsRko : public QObject {
    Q_OBJECT
public:
    clsRko();
    ~clsRko() override;

    QString OID() const { return oid_; }           // "Okmány azonosító - számlaszám"
    void setOID(const QString& v) { oid_ = v; }
    int Irany() const { return irany_; }           // 0 receipt form, any other value the issue form
    void setIrany(int v) { irany_ = v; }
    int Modality = 0;                              // 0 modeless, 1 modal

    // Gathers the document and shows it; a failing read is told to the user.
    void Show();
    // The three copies, each with its goods rows. Throws engine::DbError.
    ui::ReportData adatok() const;

    // The layout of the document.
    static ui::Report rptRko();

signals:
    void Bezarult();   // the report window has gone

private:
    void TRptrko_OnUnload();
    QString oid_;
    int irany_ = 0;
    std::unique_ptr<ui::ReportWindow> TRptrko;
};
