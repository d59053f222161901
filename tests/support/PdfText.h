#pragma once
// The text of a printed page, as a reader of the PDF gets it (pdftotext from poppler-utils).
#include <QProcess>
#include <QString>

inline QString pdfText(const QString& path, bool keepLayout = true)
{
    QProcess p;
    QStringList args;
    if (keepLayout) args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
