// Makes the user manual from its section files at build time:
//
//   palmorin_kezikonyv <forrásmappa> <forrás.cpp> <rtf-mappa>
//
// writes the manual window's rich text as a C++ source file, and "PalmorinKezikonyvEgységes.rtf"
// into the RTF folder (beside the program).

#include "KezikonyvFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

bool kiir(const QString& ut, const QByteArray& tartalom)
{
    // Left alone when unchanged, so that nothing is rebuilt for nothing.
    QFile regi(ut);
    if (regi.open(QIODevice::ReadOnly) && regi.readAll() == tartalom)
        return true;
    regi.close();
    QSaveFile f(ut);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(tartalom);
    return f.commit();
}

QByteArray forrasKod(const QString& html)
{
    const QByteArray bajtok = html.toUtf8();
    QByteArray out = "// Made by palmorin_kezikonyv from docs/kezikonyv; do not edit.\n"
                     "#include \"Kezikonyv.h\"\n\nnamespace {\nconst unsigned char szoveg[] = {\n";
    for (int i = 0; i < bajtok.size(); ++i) {
        out += QByteArray::number(static_cast<unsigned char>(bajtok[i]));
        out += (i % 24 == 23) ? ",\n" : ",";
    }
    out += "0};\n}\n\nQString Kezikonyv::Html()\n{\n"
           "    return QString::fromUtf8(reinterpret_cast<const char*>(szoveg), sizeof(szoveg) - 1);\n}\n";
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        err << "Használat: palmorin_kezikonyv <forrásmappa> <forrás.cpp> <rtf-mappa>\n";
        return 2;
    }
    QStringList fajlok;
    const auto blokkok = kezikonyv::elemzes(kezikonyv::forrasMappabol(args[0], &fajlok));
    if (fajlok.isEmpty()) {
        err << "Nincs kézikönyv-fejezet a mappában: " << args[0] << '\n';
        return 1;
    }
    const QString rtfUt = QDir(args[2]).filePath(QString::fromUtf8("PalmorinKezikonyvEgységes.rtf"));
    QDir().mkpath(args[2]);
    if (!kiir(args[1], forrasKod(kezikonyv::html(blokkok))) || !kiir(rtfUt, kezikonyv::rtf(blokkok))) {
        err << "A kézikönyv nem írható ki.\n";
        return 1;
    }
    return 0;
}
