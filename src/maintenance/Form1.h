#pragma once
// Dorvalin's one window: it drives the migration run (AdatbazisFrissito) and shows it: two
// progress bars follow the files and the tables of the current file, the labels name them, a
// failure asks whether to go on, and the end message tells what stayed behind. The start button
// runs it, the exit button closes the window; a close asked for while a run is going on is
// carried out once the run has ended. The run works on a thread of its own while the window's
// event loop goes on, so that the window answers the desktop all along.

#include "AdatbazisFrissito.h"
#include "FormBase.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace ui {
class Label;
}

class Form1 : public ui::FormBase, private maintenance::Nezet {
    Q_OBJECT
public:
    Form1();
    ~Form1() override;
    static Form1& instance();

    // Start button: fills the file list and runs the migration; returns when the run has ended,
    // after the person has answered its message boxes. The start-up calls it directly too.
    void Command1_Click();
    // Exit button: closes the window (after the run, when one is going on).
    void Command2_Click();

    // How the last run ended, for the exit status of an unattended start.
    using Kimenet = maintenance::Kimenet;
    Kimenet utolsoFutas() const { return kimenet_; }
    bool foglalt() const { return foglalt_; }

    // The folder of the templates: "Data" beside the program unless set otherwise.
    void setSablonMappa(const QString& folder);
    // The clock that stamps the backup folder's name.
    void setOra(std::function<QDateTime()> ora) { ora_ = std::move(ora); }

protected:
    void Form_Unload(bool& cancel) override;

private:
    void AdatbazisFrissites();
    void futasVege(const maintenance::Jelentes& jelentes);
    void alaphelyzet();

    // What the run shows as it goes.
    void futasIndul(int fajlok) override;
    void fajlIndul(const QString& bejegyzes) override;
    void tablakIndulnak(int tablak) override;
    void tablaIndul(const QString& tabla) override;
    void masolasIndul() override;
    void masolasVege() override;
    void tablaVege() override;
    void fajlVege() override;
    bool kerdes(const maintenance::LepesHiba& hiba) override;

    static void sav(QProgressBar* pb, int ertek, int maximum);
    static void leptet(QProgressBar* pb);

    QLabel* Kep1;
    ui::Label* l1;
    QProgressBar* pb1;
    ui::Label* l2;
    QProgressBar* pb2;
    QToolButton* Command1;
    ui::Label* Label1;
    QToolButton* Command2;

    QStringList fajlLista_;
    bool foglalt_ = false;
    Kimenet kimenet_ = Kimenet::NemFutott;
    QString sablonMappa_;
    std::function<QDateTime()> ora_;
};
