#pragma once
// The migration run with no window: every database file of the working folder is saved into a
// backup folder stamped with the run's start, and the empty template of the new structure,
// filled with the old rows table by table over the columns both tables share, takes its place.
//
// A new file is built under a temporary name beside the working file and renamed over it only
// when every table of it has been copied and counted, so a run that is killed part-way leaves
// each working file either as it was or new and complete; the next run reports and removes the
// half-built file. The backup is made before the working file is replaced, and a template that
// is not a database with tables is refused before anything of that file is touched.
//
// The backup is whole or absent: each file is copied under a temporary name into the backup
// folder, flushed to the disk, checked and only then given its own name, and the file's
// migration starts only after that. A backup folder carries a marker file that says it is
// incomplete from the moment it is made until every file is in it whole; the next run names
// such a folder and removes the half-copied files from it.
//
// The whole run holds the warehouse folder and each file it changes against every other program
// (engine::WarehouseMaintenance): no workstation opens a database file of it while the run goes
// on, whatever happens to the folder's lock file meanwhile, and a run does not start while one
// has a file open (it says why and changes nothing). A new file is held before it takes the old
// one's name. A run that is killed lets go of the folder with its process.
//
// Files the run makes keep the warehouse folder's sharing: a new file takes the mode and group
// of the file it replaces, the backup folder those of the warehouse folder.
//
// Whoever drives the run (the window, the unattended start, a test) follows it through a Nezet:
// the steps, the failures (a question that continues or stops in asking mode) and the end.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Database;
class DbError;
class WarehouseMaintenance;
struct TableInfo;
}

namespace maintenance {

// A failed step: who reported it and what went wrong.
struct LepesHiba {
    QString forras;
    QString leiras;
};

// One table whose old rows did not all reach the new file.
struct Hiany {
    QString fajl;
    QString tabla;
    qint64 regiSorok = -1;    // -1 when they could not be counted
    qint64 atvittSorok = 0;
    QString hiba;             // why the copy failed; empty when rows were left out one by one
};

enum class Kimenet {
    NemFutott,    // no run yet
    Rendben,      // every file migrated with all its rows
    Hianyos,      // a step failed and the run went on, or rows stayed behind
    Megszakitva,  // the run was stopped at a failure question
    Elutasitva    // the run did not start: the warehouse could not be held for it (a program has a
                  // file of it open, or its lock file cannot be made); nothing changed
};

struct Jelentes {
    Kimenet kimenet = Kimenet::NemFutott;
    QString mentesMappa;              // the backup folder's name; empty when none was made
    std::vector<Hiany> hianyok;
    QStringList torolt;               // half-built files of an interrupted earlier run, removed
    QStringList hianyosMentesek;      // backup folders of earlier runs that are incomplete
    bool mentesHianyos = false;       // this run's backup folder is left marked incomplete
    QString elutasitas;               // why the run did not start
    bool programHasznalja = false;    // it did not start because a program uses the warehouse
};

// What the run tells as it goes, on the thread that runs it. Every call but kerdes is a point
// where the driver may show the step and let pending events through; the defaults do nothing.
class Nezet {
public:
    virtual ~Nezet() = default;
    virtual void futasIndul(int fajlok) {}
    virtual void fajlIndul(const QString& bejegyzes) {}
    virtual void tablakIndulnak(int tablak) {}
    virtual void tablaIndul(const QString& tabla) {}
    virtual void masolasIndul() {}
    // Now and then during a long copy of a table's rows (the copy is one statement).
    virtual void masolasKozben() {}
    virtual void masolasVege() {}
    virtual void tablaVege() {}
    virtual void fajlVege() {}
    // A step failed in asking mode: true goes on with the next step, false stops the run.
    virtual bool kerdes(const LepesHiba& hiba) = 0;
};

class AdatbazisFrissito {
public:
    // The working folder holds the files; the template folder their empty new forms.
    AdatbazisFrissito(QString munkamappa, QString sablonMappa, Nezet& nezet);
    ~AdatbazisFrissito();

    // The seven files of the warehouse, in the order they are migrated.
    static QStringList fajlLista();
    // The temporary name under which the new form of a file is built.
    static QString ideiglenesNev(const QString& fajlNev);
    // The temporary name of a file's copy in the backup folder until the copy is whole.
    static QString mentesIdeiglenesNev(const QString& fajlNev);
    // The marker file of a backup folder that does not hold every file whole.
    static QString hianyosJelzo();

    // Runs the migration of the entries; the backup folder is named from start.
    Jelentes futtat(const QStringList& bejegyzesek, const QDateTime& inditas);

private:
    struct Leallitas {};   // the question was answered No: the run ends where it is

    bool lepes(const std::function<void()>& tennivalo);
    void felkeszultFajlokTorlese();
    void hianyosMentesekKeresese();
    bool mentesiMappa();
    void mentesiMappaLezarasa(bool vegigFutott);
    void fajlFrissitese(const QString& bejegyzes);
    void tablakMasolasa(const QString& fajlNev, const QString& mentesUtvonal);
    void tablaMasolasa(const engine::TableInfo& uj, const QString& fajlNev, const QString& mentesUtvonal);
    void adatbazisokLezarasa();
    void ideiglenesTorlese();

    QString munkamappa_;
    QString sablonMappa_;
    Nezet& nezet_;
    QDateTime inditas_;
    bool csendes_ = false;            // silent failure mode (during the table copies)
    QString fuggoHiba_;              // the last failure skipped in silent mode
    bool kihagyas_ = false;          // a failed step was passed over at a question
    bool mappaKiserlet_ = false;     // the backup folder was tried (made or refused) in this run
    int mentettFajlok_ = 0;          // files saved whole into this run's backup folder
    bool mentesHiany_ = false;       // a file that exists could not be saved whole
    QString ideiglenes_;             // the half-built new file of the current entry
    std::shared_ptr<engine::Database> regiDb_;   // the backup copy of the current file
    std::shared_ptr<engine::Database> ujDb_;     // the new file under its temporary name
    std::unique_ptr<engine::WarehouseMaintenance> kizaras_;   // the run's hold of the warehouse
    Jelentes jelentes_;
};

} // namespace maintenance
