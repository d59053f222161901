#include "Dialogs.h"

#include "FormBase.h"
#include "KeyRouter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QUuid>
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

// Window managers cut a title that does not fit the box's width, and this program often puts
// the instruction in the title: a box is made wide enough for its whole title in the bold
// font of title bars, with room for the bar's icon and buttons, up to the screen's width.
int titleRoom(const QWidget& box, const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int button = fm.height() + 10;
    int width = fm.horizontalAdvance(title) + 5 * button;
    if (const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    return width;
}

// A window that holds the keyboard while it is up (the progress window) lends it to a box shown
// over it, so that the box answers Enter and Esc as any box does instead of the keys going on
// to the holder; the holder takes the keyboard back when the box has gone, if it is still up.
class KeyboardLent {
public:
    KeyboardLent()
        : holder_(QWidget::keyboardGrabber())
    {
        if (holder_)
            holder_->releaseKeyboard();
    }
    ~KeyboardLent()
    {
        if (holder_ && holder_->isVisible() && !QWidget::keyboardGrabber())
            holder_->grabKeyboard();
    }
    KeyboardLent(const KeyboardLent&) = delete;
    KeyboardLent& operator=(const KeyboardLent&) = delete;

private:
    QPointer<QWidget> holder_;
};

// A box's button text with its underlined letter, as the system's own question boxes have them:
// I and N answer the question, alone or with Alt.
QString letteredText(Answer a)
{
    switch (a) {
    case Answer::Yes: return QStringLiteral("&Igen");
    case Answer::No: return QStringLiteral("&Nem");
    default: return buttonText(a);
    }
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
    // Shown at the end of long work (a print's notice of where it went): what was typed during
    // the work is no answer to it.
    FormBase::Busy::beforeBox();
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
        box.button(sb)->setText(letteredText(a));
    box.setDefaultButton(list.front().first);
    // A message box sizes itself to its text; a spacer across its grid widens it for the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleRoom(box, box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());

    {
        const KeyboardLent lent;
        KeyRouter::exec(box);
    }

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
    FormBase::Busy::beforeBox();
    QInputDialog box(boxParent());
    box.setWindowTitle(boxTitle.isEmpty() ? programTitle() : boxTitle);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    box.setOkButtonText(buttonText(Answer::OK));
    box.setCancelButtonText(buttonText(Answer::Cancel));
    box.setInputMode(QInputDialog::TextInput);
    // The dialog keeps to its layout's size: the answer line is widened to the title's room.
    const int room = std::max(titleRoom(box, box.windowTitle()), box.fontMetrics().horizontalAdvance(prompt) + 40);
    if (auto* line = box.findChild<QLineEdit*>()) {
        const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
        line->setMinimumWidth(room - m.left() - m.right());
    }
    // Of a fixed size, as a message box: a window manager draws a resize strip under a window
    // it may resize.
    if (box.layout())
        box.layout()->setSizeConstraint(QLayout::SetFixedSize);
    const KeyboardLent lent;
    if (KeyRouter::exec(box) != QDialog::Accepted)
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

namespace {
// The print server's own hand-over of a file, from the system's printing library, loaded when
// first needed: null where there is none (then no printer is set up either).
using CupsPrintFile = int (*)(const char* printer, const char* file, const char* title, int numOptions, void* options);
CupsPrintFile cupsPrintFile()
{
    static const CupsPrintFile f = [] {
        QLibrary cups(QStringLiteral("cups"), 2);
        return reinterpret_cast<CupsPrintFile>(cups.resolve("cupsPrintFile"));
    }();
    return f;
}
} // namespace

std::unique_ptr<QPrinter> QtDialogs::openPrinter(const QString& jobName, QPageLayout::Orientation orientation)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    std::unique_ptr<QPrinter> printer;
    if (!info.isNull()) {
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid() || info.state() == QPrinter::Error)
            return nullptr;
        if (cupsPrintFile()) {
            // The printer's paper, drawn into a spool file that finishPrint hands over.
            QPageLayout layout = printer->pageLayout();
            layout.setOrientation(orientation);
            const QString spool = QDir(QDir::tempPath())
                                      .filePath(QStringLiteral("palmorin-%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128)));
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setPageLayout(layout);
            printer->setOutputFileName(spool);
            spools_[printer.get()] = Spool{info.printerName(), spool, jobName};
        }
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

bool QtDialogs::finishPrint(QPrinter& printer)
{
    const auto it = spools_.find(&printer);
    if (it == spools_.end()) {
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            tellPdfFile(printer.outputFileName());
        return true;
    }
    const Spool spool = it->second;
    spools_.erase(it);
    // Zero is the print server's refusal: a queue that rejects jobs, a server that went away.
    const int job = cupsPrintFile()(spool.printerName.toUtf8().constData(), QFile::encodeName(spool.path).constData(),
                                    spool.title.toUtf8().constData(), 0, nullptr);
    QFile::remove(spool.path);
    return job > 0;
}

void tellPdfFile(const QString& path)
{
    dialogs().message(QStringLiteral("Nincs beállított nyomtató, a nyomat PDF-fájlba került:\n%1")
                          .arg(QDir::toNativeSeparators(path)),
                      QStringLiteral("Nyomtatás PDF-fájlba"), Icon::Information);
}

QString uniquePdfPath(const QString& folder, const QString& jobName)
{
    QString name = jobName.isEmpty() ? QStringLiteral("Nyomtatás") : jobName;
    static const QRegularExpression notInFileNames(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(notInFileNames, QStringLiteral("_"));
    const QString base = name + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf"));
    return path;
}

} // namespace ui
