#pragma once
// Dorvalin's one window: after an update it moves every database file of the working folder
// into a dated backup folder, puts the empty file of the new structure in its place and copies
// the old rows into it (AdatbazisFrissites). Two progress bars follow the files and the tables
// of the current file; the start button runs it, the exit button closes the window, and while
// a run is going on the window cannot be closed at all.

#include "FormBase.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QToolButton;

namespace engine {
class Database;
struct TableInfo;
}
namespace ui {
class Label;
}

class Form1 : public ui::FormBase {
    Q_OBJECT
public:
    Form1();
    ~Form1() override;
    static Form1& instance();

    // Start button: fills the file list and runs the migration; returns when the run has ended,
    // after the person has answered its message boxes. The start-up calls it directly too.
    void Command1_Click();
    // Exit button: closes the window (refused while a run is going on).
    void Command2_Click();

    // How the last run ended, for the exit status of an unattended start.
    enum class Kimenet {
        NemFutott,    // no run yet
        Rendben,      // every file migrated with all its rows
        Hianyos,      // a step failed and the person went on, or rows stayed behind
        Megszakitva   // the person stopped the run at a failure question
    };
    Kimenet utolsoFutas() const { return kimenet_; }
    bool foglalt() const { return foglalt_; }

    // The folder of the templates: "Data" beside the program unless set otherwise.
    void setSablonMappa(const QString& folder);
    // The clock that stamps the backup folder's name.
    void setOra(std::function<QDateTime()> ora) { ora_ = std::move(ora); }

protected:
    void Form_Unload(bool& cancel) override;

private:
    struct Leallitas {};   // the person answered No: the run ends where it is

    // One table whose old rows did not all reach the new file.
    struct Hiany {
        QString fajl;
        QString tabla;
        qint64 regiSorok = -1;    // -1 when they could not be counted
        qint64 atvittSorok = 0;
        QString hiba;             // why the copy failed; empty when rows were left out one by one
    };

    void AdatbazisFrissites();
    void mentesiMappaLetrehozasa();
    void fajlFrissitese(const QString& bejegyzes);
    void tablakMasolasa(const QString& fajlNev, const QString& mentesUtvonal);
    void tablaMasolasa(const engine::TableInfo& uj, const QString& fajlNev, const QString& mentesUtvonal,
                       QString& mentesSema);
    void fajlVege();
    void futasVege();
    void alaphelyzet();

    // Runs one step under the failure mode in force. True when it succeeded; false when it
    // failed and the run goes on without it; throws Leallitas when the person stops the run.
    bool lepes(const std::function<void()>& tennivalo);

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
    bool csendes_ = false;                       // silent failure mode (during the table copies)
    std::optional<QString> fuggoHiba_;          // the last failure skipped in silent mode
    QString mentesMappa_;                        // "SAVE-YYYYMMDD-HHMMSS/"; empty when it could not be made
    std::shared_ptr<engine::Database> regiDb_;  // the backup copy of the current file
    std::shared_ptr<engine::Database> ujDb_;    // the new file in the working folder
    std::vector<Hiany> hianyok_;
    bool kihagyas_ = false;                      // a failed step was passed over at a question
    Kimenet kimenet_ = Kimenet::NemFutott;
    QString sablonMappa_;
    std::function<QDateTime()> ora_;
};
