#pragma once
// Everything a window does that waits on a person or reaches outside the program goes through
// one Dialogs object: message and input boxes, beeps, the mouse pointer, modal shows, starting
// other programs, opening web pages and printers. The program installs QtDialogs; tests install
// ScriptedDialogs, which answers from a script and records what was shown, so that every
// handler runs offscreen without anybody at the keyboard.

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <memory>

class QPrinter;

namespace ui {

class FormBase;

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { OK, Cancel, Abort, Retry, Ignore, Yes, No };
enum class Pointer { Default, Arrow, Hourglass };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box. An empty title gives the program's title. The first button is the default.
    virtual Answer message(const QString& text, const QString& title = {}, Icon icon = Icon::None,
                           Buttons buttons = Buttons::OK) = 0;
    // An input box with OK and "Mégse": Cancel gives "" just as an empty answer does.
    virtual QString input(const QString& prompt, const QString& title = {}, const QString& defaultText = {}) = 0;
    virtual void beep() = 0;

    // The screen's mouse pointer: Hourglass during long work, Arrow or Default otherwise.
    virtual void setPointer(Pointer p) = 0;
    virtual Pointer pointer() const = 0;

    // Shows a loaded form modally and returns when the person is done with it (the form is
    // unloaded or hidden). FormBase::showModal calls this; windows call showModal.
    virtual void runModal(FormBase& form) = 0;

    // Starts a program with an argument list (never through a shell). False when it did not start.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder) = 0;
    virtual bool openUrl(const QUrl& url) = 0;

    // A printer for one print job in the given orientation: the system's default printer, or,
    // where none is set up, a PDF file in the working folder named after the job (the
    // printout's title) and the time. Null when the printer is not ready; the caller then
    // shows its own printer-fault message.
    virtual std::unique_ptr<QPrinter> openPrinter(const QString& jobName, QPageLayout::Orientation orientation) = 0;

    // Ends the program. 0: the event loops end and main() closes the windows; any other code ends
    // at once, as after a fault that leaves nothing to save.
    virtual void endProgram(int exitCode) = 0;

    // Ends a job whose pages are drawn on a printer from openPrinter: hands it to the printer
    // and tells whether the printer or the print server took it (false: a failed print, to be
    // reported as the printer not being ready). A job written into a PDF file tells the person
    // where the file is (tellPdfFile), once.
    virtual bool finishPrint(QPrinter& printer) = 0;
};

// The information box of a print written into a PDF file: where the file is.
void tellPdfFile(const QString& path);

// The Dialogs in force (QtDialogs unless another was installed).
Dialogs& dialogs();
// Installs d (not owned); nullptr goes back to the built-in QtDialogs.
void setDialogs(Dialogs* d);

// The title of message boxes that have none of their own.
QString programTitle();
void setProgramTitle(const QString& title);

// The texts the person sees on the buttons of a message box.
QString buttonText(Answer a);

// The real thing: Qt message boxes with Hungarian button texts, the system's beep and pointer,
// QProcess, the desktop's browser, the default printer or a PDF file.
class QtDialogs : public Dialogs {
public:
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    void beep() override;
    void setPointer(Pointer p) override;
    Pointer pointer() const override { return pointer_; }
    void runModal(FormBase& form) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool openUrl(const QUrl& url) override;
    std::unique_ptr<QPrinter> openPrinter(const QString& jobName, QPageLayout::Orientation orientation) override;
    void endProgram(int exitCode) override;
    bool finishPrint(QPrinter& printer) override;

private:
    Pointer pointer_ = Pointer::Default;
    // Jobs for a real printer are drawn into a spool file that finishPrint hands to the print
    // server itself, so that a refused job is known (the toolkit's own hand-over drops it).
    struct Spool {
        QString printerName;
        QString path;
        QString title;
    };
    std::map<const QPrinter*, Spool> spools_;
};

// A file name in folder for a printout of jobName that does not exist yet:
// "<jobName>-<yyyyMMdd-HHmmss>.pdf", with "-2", "-3" ... added when needed; characters that a
// file name cannot hold become "_".
QString uniquePdfPath(const QString& folder, const QString& jobName);

} // namespace ui
