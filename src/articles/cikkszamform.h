#pragma once
// The article window: the article master (table Cikkszám of betarol.mdb) with its stock,
// prices, customs data and one-level material norm. A grid of every article over an editor
// of bound boxes; prompt and type-ahead searches, the tariff picker, the fault flag, deletion,
// the description rename across the receipt and issue lines, and the hand-off of an article
// to the issue window.
//
// The handlers are spread over several files, in the order the window's behaviour is read:
//   cikkszamform.cpp           layout, lifetime, OK, new article, save and exit, component box, photo
//   cikkszamform_mezok.cpp     the bound boxes: focus colours, key filters, blank-record guard, type-ahead
//   cikkszamform_kereses.cpp   prompt searches, grid events, tariff picker, printouts, new tariff number
//   cikkszamform_muveletek.cpp fault flag, deletion, description rename, issue hand-off

#include "BoundControls.h"
#include "Controls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"

#include <QGroupBox>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

class cikkszamform : public ui::FormBase {
    Q_OBJECT
public:
    cikkszamform();
    static cikkszamform& instance();

    // The tariff number last picked in the tariff picker; nothing outside the window reads it.
    QString VTSZ;

    // --- commands (menus and buttons) -------------------------------------------------------
    void OKE_Click();
    void UjCikkC_Click();
    void UjVamC_Click();
    void CikkHibaC_Click();
    void CikkTorlC_Click();
    void Kilepes_Click();
    void CikkNyomMindet_Click();
    void CikkNyomDatum_Click();
    void CikkKiadas_Click();
    void CiksszTRejt_Click();
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();

    // --- field events ---------------------------------------------------------------------
    // Focus entry of the boxes that run the blank-record guard first; false when it failed.
    bool Text1_GotFocus();
    bool Text2_GotFocus();
    bool Text3_GotFocus();
    bool Text5_GotFocus();
    bool Text6_GotFocus();
    void Text28_GotFocus();
    void Text2_Click();
    void Text4_KeyPress(int& key);
    void Text32_Change();
    void Text33_Change();
    void Text34_Change();

    // --- grid events ---------------------------------------------------------------------
    void DBGrid1_Click();
    void DBGrid2_DblClick();

    // The photo of the current article, from the path in Text35.
    void FotoFrissites();

    const QString& regiMegnevezes() const { return RegiMegnevezes; }
    const QString& regiArukod() const { return RegiArukod; }

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct VedelemUzenetek {
        QString hozzaadasCim;     // title of the add failure
        QString mentesSzoveg;     // text of the save failure
        QString mentesCim;        // title of the save failure
        QString hozzaadasSzoveg = QStringLiteral("A tábla jelenleg zárolt! Lépjen vissza és próbálja újra!");
        bool nyilHozzaadasHibanal = false;   // the arrow pointer before the add failure's message
    };
    enum class Vedelem { NemKellett, Hozzaadva, HozzaadasHiba, MentesHiba };

    void layoutControls();
    void CikkTorzsEllenorzes();
    // Gives an empty article table one saved blank row and stands on it.
    Vedelem UresSorVedelem(const VedelemUzenetek& u);
    void FokuszSzin(ui::TextBox& box, bool be);
    void KeresesPromptal(const QString& prompt, const QString& cim, const QString& mezo, const QString& nincsUzenet,
                         bool sipol);
    void TipusKereses(ui::TextBox& box, const QString& mezo);
    void Ujraolvasas(ui::DataControl& dc);
    void NaploSor(const QString& tevekenyseg);
    // True when the window stands on an article; otherwise says that none is selected.
    bool KijeloltCikk();
    void AblakBezaras();
    bool vanCikk() const { return Cikkszam.hasRows(); }
    // A refused save of the current article: the message, and the row keeps what was typed.
    ui::Refusal MentesiHiba();
    // False, after its message, for a computed figure beyond what its box stores exactly.
    bool SzamoltErtekTarolhato(double ertek, const QString& doboz, const QString& keplet);
    // False, after its message naming the box, for a typed figure its column cannot hold as typed.
    bool BeirtSzamokTarolhatok();
    // The boxes of the number columns with the captions that name them in the messages about them.
    std::vector<std::pair<ui::BoundText*, QString>> SzamDobozok();

    QString RegiMegnevezes;
    QString RegiArukod;
    // Set when a refused save was reported, so that the grid click that follows does not
    // report it a second time.
    bool mentesHibaJelezve_ = false;

public:
    // --- the window's controls, named as its design names them ------------------------------
    QGroupBox* Frame1 = new QGroupBox(QStringLiteral("Keresés az áruk- szolgáltatások között"), client());
    QGroupBox* Frame2 = new QGroupBox(
        QStringLiteral("Egyszerűsített raktár (Palmorin, VixRaktW) és számlázáshoz (Ledrina) - "
                       "A * -val jelölt adatokat is használják!"),
        client());

    ui::DataControl Cikkszam{this, QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszám")};
    ui::DataControl Vamtarifaszam{this, QStringLiteral("betarol.mdb"),
                                  QStringLiteral("select * from Vámtarifaszám order by vámtarifaszám")};
    ui::DataControl Regisztrálás{this, QStringLiteral("regiszt.mdb"), QStringLiteral("Regisztrálás")};
    ui::DataControl RegisztParameterekData{this, QStringLiteral("regiszt.mdb"), QStringLiteral("SzervizParameter")};
    ui::DataControl BeData{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET")};
    ui::DataControl KiData{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("KIVET")};

    ui::DataGrid DBGrid1{this, Cikkszam, QStringLiteral("Anyag cikkszám")};
    ui::TextBox Text32{this};
    ui::TextBox Text33{this};
    ui::TextBox Text34{this};
    ui::Label Label34{this, QStringLiteral("-árukód")};

    QLabel* Label21;    // "Termékfotó:"
    QLabel* Image1;
    QLabel* Label20;    // the old description while a rename runs

    // The editor under the grid.
    ui::BoundText Text1{this, Cikkszam, QStringLiteral("cikkszám")};
    ui::BoundText Text2{this, Cikkszam, QStringLiteral("megnevezés")};
    ui::BoundText Text6{this, Cikkszam, QStringLiteral("Vámtarifaszám")};
    ui::Label Label6{this, QStringLiteral(" ")};
    QPushButton* Command5;
    ui::BoundLabel Label9{this, Cikkszam, QStringLiteral("tarifális megnevezés")};
    ui::BoundText Text3{this, Cikkszam, QStringLiteral("mennyiségi egység")};
    ui::BoundText Text4{this, Cikkszam, QStringLiteral("NettoSuly")};
    ui::BoundText Text5{this, Cikkszam, QStringLiteral("ErzekenyAru")};
    ui::BoundText Text7{this, Cikkszam, QStringLiteral("ARUCSOPORT")};
    ui::BoundText Text16{this, Cikkszam, QStringLiteral("ARUKOD")};
    ui::BoundText Text25{this, Cikkszam, QStringLiteral("MEGJEGYZES")};
    ui::BoundText Text35{this, Cikkszam, QStringLiteral("FotoPath")};
    ui::BoundText Text36{this, Cikkszam, QStringLiteral("SzervizIntervallum")};
    ui::BoundText Text37{this, Cikkszam, QStringLiteral("LiftAzonositó")};
    ui::BoundText Text8{this, Cikkszam, QStringLiteral("NETTO")};
    ui::BoundText Text11{this, Cikkszam, QStringLiteral("BRUTTO")};
    ui::BoundText Text14{this, Cikkszam, QStringLiteral("MENNYISEG")};
    ui::BoundText Text15{this, Cikkszam, QStringLiteral("ARRESSZAZA")};
    ui::BoundText Text17{this, Cikkszam, QStringLiteral("GYARISZAM")};
    ui::BoundCheck Check1{this, Cikkszam, QStringLiteral("BeépülöAnyag"), QStringLiteral("Beépülő anyag")};
    ui::BoundText Text38{this, Cikkszam, QStringLiteral("KészáruCikkszám")};
    ui::BoundText Text39{this, Cikkszam, QStringLiteral("SzukségesMenny")};
    QPushButton* Command7;
    QPushButton* OKE;
    QPushButton* Command6;
    ui::Label Label17{this, QStringLiteral("Raklap súly (kg):")};
    ui::BoundLabel Label18{this, RegisztParameterekData, QStringLiteral("RaklapSuly")};
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    ui::DataGrid DBGrid2{this, Vamtarifaszam, QStringLiteral("Kétszer kattintson az adatra!")};

    // The frame of the boxes that the sibling programs use as well.
    ui::BoundText Text9{Frame2, Cikkszam, QStringLiteral("AFA")};
    ui::BoundText Text12{Frame2, Cikkszam, QStringLiteral("BESZNETTO")};
    ui::BoundText Text24{Frame2, Cikkszam, QStringLiteral("ARRESSZAZA")};
    ui::BoundText Text13{Frame2, Cikkszam, QStringLiteral("PENZNEM")};
    ui::BoundText Text10{Frame2, Cikkszam, QStringLiteral("TAM")};
    ui::BoundText Text40{Frame2, Cikkszam, QStringLiteral("KészletÉrtéke")};
    ui::BoundText Text26{Frame2, Cikkszam, QStringLiteral("JOVEDEKADO")};
    ui::BoundText Text27{Frame2, Cikkszam, QStringLiteral("FOGYASZTOA")};
    ui::BoundText Text19{Frame2, Cikkszam, QStringLiteral("NettoSuly")};
    ui::BoundText Text20{Frame2, Cikkszam, QStringLiteral("BruttoSuly")};
    ui::BoundText Text21{Frame2, Cikkszam, QStringLiteral("KulonosMennyiseg")};
    ui::BoundText Text22{Frame2, Cikkszam, QStringLiteral("KulonosMertekegys")};
    ui::BoundText Text28{Frame2, Cikkszam, QStringLiteral("Származó")};
    ui::BoundText Text23{Frame2, Cikkszam, QStringLiteral("GONGYOLEG")};
    ui::BoundText Text18{Frame2, Cikkszam, QStringLiteral("SZJ")};
    ui::BoundDate DTPicker1{Frame2, Cikkszam, QStringLiteral("GaranciaKezd")};
    ui::BoundDate DTPicker2{Frame2, Cikkszam, QStringLiteral("GARANCIALE")};
    ui::BoundText Text29{Frame2, Cikkszam, QStringLiteral("Tárhely1")};
    ui::BoundText Text30{Frame2, Cikkszam, QStringLiteral("Tárhely2")};
    ui::BoundText Text31{Frame2, Cikkszam, QStringLiteral("Tárhely3")};

    QProgressBar* ProgressBar1;

    // Menus.
    QAction* UjCikkC;
    QAction* UjVamC;
    QAction* CikkHibaC;
    QAction* CikkTorlC;
    QAction* Kilepes;
    QAction* CikkNyomMindet;
    QAction* CikkNyomDatum;
    QAction* CikkKiadas;
    QAction* SegedletC;
    QAction* CiksszTRejt;
};
