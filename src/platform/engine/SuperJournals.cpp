// The super-journals that changes over several files leave in the warehouse folder, and which of
// them may go.
//
// A change over several files commits in steps: SQLite writes the super-journal (the list of the
// files' journals), names it in each file's journal, writes the files, and deletes the
// super-journal: that deletion is the moment the change is committed. A super-journal removed by
// anyone else before that commits the change early, and the committing workstation answers it
// with a disk error although it is saved; so a clean-up removes one only where the committing
// workstation is proved gone, by the write lock that it holds on every file of its change from
// its first change to the end of its commit.

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <unistd.h>

namespace engine {

namespace {

// The super-journal that a rollback journal names: SQLite writes its path at the end of the
// journal (the name, its length and checksum, then the journal's magic number) when a change
// over several files starts to commit. Empty when the journal names none.
QByteArray superJournalNamedBy(const QString& journalPath)
{
    QFile j(journalPath);
    if (!j.open(QIODevice::ReadOnly) || j.size() < 16) return {};
    const qint64 size = j.size();
    j.seek(size - 16);
    const QByteArray tail = j.read(16);
    static const char magic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    if (tail.size() != 16 || tail.mid(8) != QByteArray(magic, 8)) return {};
    auto be32 = [&tail](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(tail[at + i]);
        return v;
    };
    const quint32 len = be32(0);
    quint32 checksum = be32(4);
    if (len == 0 || qint64(len) > size - 16) return {};
    j.seek(size - 16 - len);
    const QByteArray name = j.read(len);
    for (char c : name) checksum -= quint32(int(c));
    return checksum == 0 ? name : QByteArray();
}

// Whether SQLite, rolling the journal back, may still read the super-journal superName: the
// journal names it, or it would be rolled back (its first byte is not zero) and names none that
// can be read. A journal whose header was never written (a commit killed before any file's
// journal named the super-journal) is never rolled back.
bool mayLeadTo(const QString& journalPath, const QString& superName)
{
    QFile j(journalPath);
    char first = 0;
    if (!j.open(QIODevice::ReadOnly) || !j.getChar(&first)) return false;
    const QByteArray named = superJournalNamedBy(journalPath);
    if (!named.isEmpty()) return QFileInfo(QFile::decodeName(named)).fileName() == superName;
    return first != 0;
}

// The journals in the folder that hold an unfinished change and name the super-journal.
QStringList journalsNaming(const QDir& dir, const QString& superName)
{
    QStringList out;
    for (const QString& entry : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)) {
        const QString path = dir.absoluteFilePath(entry);
        if (QFileInfo(QFile::decodeName(superJournalNamedBy(path))).fileName() == superName) out << path;
    }
    return out;
}

// The journals a super-journal lists, each name ending in a zero byte; nullopt when this account
// cannot read it.
std::optional<QStringList> listedJournals(const QString& superPath)
{
    QFile f(superPath);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringList out;
    for (const QByteArray& j : f.readAll().split('\0'))
        if (!j.isEmpty()) out << QFile::decodeName(j);
    return out;
}

// Whether a connection, of this process or another, holds the write lock of the database file:
// one that is changing it, until its commit has ended. A file that cannot be asked (it exists
// but cannot be opened) counts as locked; a missing file has no lock.
bool writeLockHeld(const QString& dbPath)
{
    if (!QFileInfo::exists(dbPath)) return false;
    sqlite3* db = nullptr;
    int held = 1;
    // Opening reads nothing of the file (a damaged one is as good to ask) and rolls nothing back.
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f && f->pMethods &&
            f->pMethods->xCheckReservedLock(f, &held) != SQLITE_OK)
            held = 1;
    }
    sqlite3_close_v2(db);
    return held != 0;
}

// The database files that the commit which made the super-journal changes: the file it is named
// after (the committing connection's main file, which the commit always changes, its change
// starting with BEGIN IMMEDIATE) and the files of the journals named.
QStringList filesOf(const QDir& dir, const QString& superName, const QStringList& journals)
{
    static const QRegularExpression suffix(QStringLiteral("-mj[0-9A-Fa-f]{8,9}$"));
    QStringList files{dir.absoluteFilePath(QString(superName).remove(suffix))};
    for (const QString& j : journals)
        if (j.endsWith(QLatin1String("-journal"))) files << j.chopped(8);
    return files;
}

// A commit may still be writing or may still delete the super-journal itself.
bool commitMayBeRunning(const QStringList& files)
{
    return std::any_of(files.begin(), files.end(), writeLockHeld);
}

// A super-journal that this account cannot read: another account made it, private to itself.
// SQLite reads it when it rolls back a journal that names it, and would refuse the file once;
// so where journals still name it, it is replaced in one step (a rename over it, so that it never
// seems missing, which would count the unfinished change as committed) by a readable one that
// lists those journals, as SQLite itself would have. Where none does, nothing needs it. True
// when it was removed.
bool settleUnreadableSuperJournal(const QDir& dir, const QString& entry, const QStringList& journals)
{
    const QString path = dir.absoluteFilePath(entry);
    if (journals.isEmpty()) return QFile::remove(path);
    const QString temp = path + QStringLiteral(".uj");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (const QString& j : journals) f.write(QFile::encodeName(j) + QByteArray(1, '\0'));
    const bool written = f.flush() && ::fsync(f.handle()) == 0;
    f.close();
    if (!written || ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(temp);
    return false;
}

} // namespace

QStringList Database::removeStaleSuperJournals(const QString& folder)
{
    // A super-journal ("<file>-mj" and nine hex digits, the third from last a 9) that no running
    // commit owns is still needed while one of the journals it lists may lead to it: opening that
    // file rolls the journal back and SQLite removes the super-journal itself. Once none does,
    // nothing will ever remove it.
    QStringList removed;
    const QDir dir(folder);
    static const QRegularExpression name(QStringLiteral("-mj[0-9A-Fa-f]{8,9}$"));
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.match(entry).hasMatch()) continue;
        const QString path = dir.absoluteFilePath(entry);
        // A list read while its commit writes it may be incomplete: the lock of the file the
        // super-journal is named after proves that commit gone, whatever the list held.
        const std::optional<QStringList> listed = listedJournals(path);
        if (commitMayBeRunning(filesOf(dir, entry, listed ? *listed : journalsNaming(dir, entry)))) continue;
        // Read again: nothing writes the list or names it in a journal any more.
        if (const std::optional<QStringList> journals = listedJournals(path)) {
            const bool needed =
                std::any_of(journals->begin(), journals->end(), [&](const QString& j) { return mayLeadTo(j, entry); });
            if (!needed && QFile::remove(path)) removed << entry;
        } else if (QFileInfo::exists(path) && settleUnreadableSuperJournal(dir, entry, journalsNaming(dir, entry))) {
            removed << entry;
        }
    }
    return removed;
}

} // namespace engine
