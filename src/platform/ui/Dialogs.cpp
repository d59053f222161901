#include "Dialogs.h"

#include "FormBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <cstdlib>

namespace ui {

namespace {
Dialogs* installed = nullptr;
QString title;

QtDialogs& builtIn()
{
    static QtDialogs d;
    return d;
}

QWidget* boxParent()
{
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    if (QWidget* a = QApplication::activeWindow())
        return a;
    return FormBase::activeForm();
}
} // namespace

Dialogs& dialogs()
{
    return installed ? *installed : builtIn();
}

void setDialogs(Dialogs* d)
{
    installed = d;
}

QString programTitle()
{
    if (!title.isEmpty())
        return title;
    return QCoreApplication::applicationName();
}

void setProgramTitle(const QString& t)
{
    title = t;
}

QString buttonText(Answer a)
{
    switch (a) {
    case Answer::OK: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Mégse");
    case Answer::Abort: return QStringLiteral("Megszakítás");
    case Answer::Retry: return QStringLiteral("Újra");
    case Answer::Ignore: return QStringLiteral("Kihagyás");
    case Answer::Yes: return QStringLiteral("Igen");
    case Answer::No: return QStringLiteral("Nem");
    }
    return {};
}

Answer QtDialogs::message(const QString& text, const QString& boxTitle, Icon icon, Buttons buttons)
{
    QMessageBox box(boxParent());
    box.setWindowTitle(boxTitle.isEmpty() ? programTitle() : boxTitle);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    std::vector<std::pair<QMessageBox::StandardButton, Answer>> list;
    switch (buttons) {
    case Buttons::OK: list = {{QMessageBox::Ok, Answer::OK}}; break;
    case Buttons::OKCancel: list = {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}}; break;
    case Buttons::AbortRetryIgnore:
        list = {{QMessageBox::Abort, Answer::Abort}, {QMessageBox::Retry, Answer::Retry}, {QMessageBox::Ignore, Answer::Ignore}};
        break;
    case Buttons::YesNoCancel:
        list = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
        break;
    case Buttons::YesNo: list = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}}; break;
    case Buttons::RetryCancel: list = {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}}; break;
    }
    QMessageBox::StandardButtons set;
    for (auto& [sb, a] : list)
        set |= sb;
    box.setStandardButtons(set);
    for (auto& [sb, a] : list)
        box.button(sb)->setText(buttonText(a));
    box.setDefaultButton(list.front().first);

    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    for (auto& [sb, a] : list)
        if (box.button(sb) == clicked)
            return a;
    // Closed without a button (Esc): the box's escape answer, or the last button.
    if (buttons == Buttons::OK)
        return Answer::OK;
    for (auto& [sb, a] : list)
        if (a == Answer::Cancel || a == Answer::No)
            return a;
    return list.back().second;
}

QString QtDialogs::input(const QString& prompt, const QString& boxTitle, const QString& defaultText)
{
    QInputDialog box(boxParent());
    box.setWindowTitle(boxTitle.isEmpty() ? programTitle() : boxTitle);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    box.setOkButtonText(buttonText(Answer::OK));
    box.setCancelButtonText(buttonText(Answer::Cancel));
    box.setInputMode(QInputDialog::TextInput);
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.textValue();
}

void QtDialogs::beep()
{
    QApplication::beep();
}

void QtDialogs::setPointer(Pointer p)
{
    const bool wasHourglass = pointer_ == Pointer::Hourglass;
    pointer_ = p;
    if (p == Pointer::Hourglass && !wasHourglass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (p != Pointer::Hourglass && wasHourglass)
        QGuiApplication::restoreOverrideCursor();
}

void QtDialogs::runModal(FormBase& form)
{
    form.execModalLoop();
}

bool QtDialogs::startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

void QtDialogs::endProgram(int exitCode)
{
    if (exitCode != 0)
        std::exit(exitCode);
    QCoreApplication::exit(0);
}

bool QtDialogs::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

std::unique_ptr<QPrinter> QtDialogs::openPrinter(const QString& jobName, QPageLayout::Orientation orientation)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    std::unique_ptr<QPrinter> printer;
    if (!info.isNull()) {
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid() || info.state() == QPrinter::Error)
            return nullptr;
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFileName(uniquePdfPath(QDir::currentPath(), jobName));
    }
    printer->setDocName(jobName);
    printer->setCreator(programTitle());
    printer->setPageOrientation(orientation);
    return printer;
}

QString uniquePdfPath(const QString& folder, const QString& jobName)
{
    const QString base = (jobName.isEmpty() ? QStringLiteral("Nyomtatas") : jobName) + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf"));
    return path;
}

} // namespace ui
