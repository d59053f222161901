#pragma once
// Records the pages of a paged list as the person sees them, and leaves each page as the test
// says. One modal callback stays queued for the whole test and answers every show of the layout.
#include "Format.h"
#include "ListaNyomLayout.h"
#include "ScriptedDialogs.h"

#include <QDate>
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <vector>

struct ListaLap {
    QString cim, kiadva, lapszam;
    std::vector<QStringList> sorok;   // 22 rows of 6 cells
    int kitoltott() const
    {
        int n = 0;
        for (const QStringList& s : sorok)
            n += s.join(QString()).isEmpty() ? 0 : 1;
        return n;
    }
    // The design's "-" or "/" left in a cell.
    bool vanHelykitolto() const
    {
        for (const QStringList& s : sorok)
            for (const QString& c : s)
                if (c == QStringLiteral("-") || c == QStringLiteral("/"))
                    return true;
        return false;
    }
};

class ListaLapFelvevo {
public:
    using Lepes = std::function<void(ListaNyomLayout&, int)>;   // how page n (from 1) is left

    ListaLapFelvevo(ui::ScriptedDialogs& d, QString formName) : d_(d), formName_(std::move(formName)) {}

    void lapok(Lepes lepes)
    {
        lepes_ = std::move(lepes);
        if (!sorban_) {
            sorban_ = true;
            sorba();
        }
    }
    static void tovabb(ListaNyomLayout& lap, int) { lap.continueButton()->click(); }
    static Lepes megseLapon(int n)
    {
        return [n](ListaNyomLayout& lap, int lapszam) { (lapszam == n ? lap.cancelButton() : lap.continueButton())->click(); };
    }

    std::vector<ListaLap> shown;

private:
    void sorba()
    {
        d_.onModal(formName_, [this](ui::FormBase& f) {
            auto& lap = static_cast<ListaNyomLayout&>(f);
            ListaLap l;
            l.cim = lap.labelText(ListaNyomLayout::Cim);
            l.kiadva = lap.labelText(ListaNyomLayout::Kiadva);
            l.lapszam = lap.labelText(ListaNyomLayout::Lapszam);
            for (int r = 1; r <= ListaNyomLayout::Sorok; ++r) {
                QStringList s;
                for (int c = 1; c <= ListaNyomLayout::Oszlopok; ++c)
                    s << lap.labelText(ListaNyomLayout::cella(r, c));
                l.sorok.push_back(s);
            }
            shown.push_back(l);
            sorba();
            if (lepes_)
                lepes_(lap, int(shown.size()));
        });
    }

    ui::ScriptedDialogs& d_;
    QString formName_;
    Lepes lepes_;
    bool sorban_ = false;
};

// The cases of the paged name-and-address lists, the same for every list.
struct ListaEset {
    int sorok;                  // rows in the table
    int kezdo;                  // position of the current row; -1 past the last
    std::vector<int> lapokon;   // rows on each page shown
};
inline const std::vector<ListaEset>& listaEsetek()
{
    static const std::vector<ListaEset> esetek = {
        {1, 0, {1}},
        {22, 0, {22, 0}},
        {23, 0, {22, 1}},
        {30, 9, {21}},
        {30, 0, {22, 8}},
        {5, -1, {0}},
    };
    return esetek;
}

// The pages a case showed: the title, the page numbers, today's date, no placeholder, and on
// them every row from the current one to the last, once, as sor(i) gives the i-th (from 1).
inline void lapokEllenorzese(const std::vector<ListaLap>& lapok, const ListaEset& c, const QString& cim,
                             const std::function<QStringList(int)>& sor)
{
    const QString kiadva = QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0)));
    ASSERT_EQ(lapok.size(), c.lapokon.size());
    int kovetkezo = c.kezdo < 0 ? c.sorok + 1 : c.kezdo + 1;
    for (size_t p = 0; p < lapok.size(); ++p) {
        const ListaLap& l = lapok[p];
        EXPECT_EQ(l.cim, cim);
        EXPECT_EQ(l.lapszam, QStringLiteral("Lapszám: %1").arg(p + 1));
        EXPECT_EQ(l.kiadva, kiadva);
        EXPECT_FALSE(l.vanHelykitolto()) << "page " << p + 1;
        EXPECT_EQ(l.kitoltott(), c.lapokon[p]) << "page " << p + 1;
        for (int r = 0; r < c.lapokon[p]; ++r)
            EXPECT_EQ(l.sorok[size_t(r)], sor(kovetkezo++));
    }
    EXPECT_EQ(kovetkezo, c.sorok + 1) << "every row from the current one, once";
}
