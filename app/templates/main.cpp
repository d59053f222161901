// Writes the empty template databases, or prepares a ready warehouse folder from them.
//
//   palmorin_templates <mappa>              the template files into <mappa>
//   palmorin_templates --sample <mappa>     a warehouse with sample data in <mappa>, from the
//                                           templates in "Data" beside this program

#include "Errors.h"
#include "Templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

int usage(QTextStream& err)
{
    err << "Használat: palmorin_templates <mappa>\n"
           "           palmorin_templates --sample <mappa>\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);

    try {
        if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-'))) {
            data::buildTemplates(args[0]);
            out << "Sablon adatbázisok elkészültek: " << QDir::toNativeSeparators(QDir(args[0]).absolutePath()) << '\n';
            return 0;
        }
        if (args.size() == 2 && args[0] == QLatin1String("--sample")) {
            const QString folder = args[1];
            const QString native = QDir::toNativeSeparators(QDir(folder).absolutePath());
            // A folder that already holds a warehouse is kept as it is: it may hold real work.
            if (data::holdsWarehouseFiles(folder)) {
                out << "A raktár mappa már létezik, változatlan marad: " << native << '\n';
                return 0;
            }
            const QString templates = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(data::TemplateFolderName));
            bool complete = true;
            for (const auto& f : data::files())
                complete = complete && QFileInfo::exists(QDir(templates).filePath(f.name));
            if (!complete)
                data::buildTemplates(templates);
            data::buildSampleWarehouse(folder, templates);
            out << "Mintaadatokkal feltöltött raktár elkészült: " << native << '\n';
            return 0;
        }
    } catch (const engine::DbError& e) {
        err << "HIBA! " << e.message() << '\n';
        return 1;
    }
    return usage(err);
}
