// The stock window's article boxes: the design texts shown before an article is, the boxes
// without the focus colour, the tooltip, and the box that upper-cases its text on focus.
#include "CiksszamListaFormX.h"
#include "Database.h"
#include "Format.h"
#include "ScriptedDialogs.h"
#include "support/Warehouse.h"

#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

using engine::Value;

namespace {

class CiksszamListaMezokTest : public ::testing::Test {
protected:
    void SetUp() override { d.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); }; }
    void TearDown() override { ui::Forms::clear(); }

    // The first box bound to the field (a field shown twice has its first-line box first).
    static ui::BoundText* doboz(CiksszamListaFormX& w, const QString& mezo)
    {
        for (ui::BoundText* t : w.cikkMezok)
            if (t->dataField() == mezo)
                return t;
        ADD_FAILURE() << "no box for " << mezo.toStdString();
        return nullptr;
    }
    static void fokusz(QWidget* w)
    {
        QFocusEvent be(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &be);
    }
    static bool szines(QWidget* w) { return w->palette().color(QPalette::Base) == ui::vbColor(0xFFFF80); }

    Warehouse wh;
    ui::ScriptedDialogs d;
};

} // namespace

TEST_F(CiksszamListaMezokTest, DesignTextsStandUntilTheArticleIsShown)
{
    engine::Database::open(QStringLiteral("betarol.mdb"))
        ->execute(QStringLiteral("INSERT INTO [Cikkszám] ([cikkszám], [megnevezés], [vámtarifaszám], [tarifális megnevezés]) "
                                 "VALUES ('1', 'Ablak', '8428', 'Felvonók')"));
    CiksszamListaFormX& w = CiksszamListaFormX::instance();
    ui::BoundText* Text6 = doboz(w, QString::fromUtf8("vámtarifaszám"));
    ASSERT_TRUE(Text6);
    EXPECT_EQ(Text6->text(), QString::fromUtf8("nem jelölt"));
    EXPECT_EQ(w.Label9->text(), QString::fromUtf8("Tarifális megnevezés"));
    EXPECT_FALSE(Text6->dataChanged()) << "a design text is no change to write";

    w.showModal();
    EXPECT_EQ(Text6->text(), "8428");
    EXPECT_EQ(w.Label9->text(), QString::fromUtf8("Felvonók"));
    EXPECT_EQ(engine::Database::open(QStringLiteral("betarol.mdb"))
                  ->scalar(QStringLiteral("SELECT Count(*) FROM [Cikkszám] WHERE [vámtarifaszám] = '8428'"))
                  .asInt(),
              1);
}

TEST_F(CiksszamListaMezokTest, FocusColourTooltipAndUpperCaseOfTheBoxes)
{
    CiksszamListaFormX& w = CiksszamListaFormX::instance();
    w.showModal();
    struct Case {
        const char* mezo;
        bool szin;
    };
    // The net weight of the first line takes no colour; its twin in the frame and the others do.
    const Case cases[] = {{"NettoSuly", false}, {"cikkszám", true}, {"KulonosMertekegys", true}, {"Származó", true}};
    for (const Case& c : cases) {
        ui::BoundText* t = doboz(w, QString::fromUtf8(c.mezo));
        ASSERT_TRUE(t);
        fokusz(t);
        EXPECT_EQ(szines(t), c.szin) << c.mezo;
    }
    int nettoSulyok = 0;
    for (ui::BoundText* t : w.cikkMezok)
        nettoSulyok += t->dataField() == QLatin1String("NettoSuly");
    EXPECT_EQ(nettoSulyok, 2);

    EXPECT_EQ(doboz(w, "KulonosMertekegys")->toolTip(), QString::fromUtf8("Különös mennyiség mértékegysége"));

    ui::BoundText* Text28 = doboz(w, QString::fromUtf8("Származó"));
    ui::BoundText* Text25 = doboz(w, "MEGJEGYZES");
    for (ui::BoundText* t : {Text28, Text25})
        t->setText(QString::fromUtf8("ő"));
    fokusz(Text28);
    fokusz(Text25);
    EXPECT_EQ(Text28->text(), QString::fromUtf8("Ő"));
    EXPECT_EQ(Text25->text(), QString::fromUtf8("ő")) << "only the origin box upper-cases";
}
