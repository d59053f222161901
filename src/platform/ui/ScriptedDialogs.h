#pragma once
// The test double of Dialogs: answers message and input boxes from a script, acts on modal
// windows through scripted callbacks, prints into PDF files, and records everything that was
// shown, beeped, started or printed. Constructing one installs it; destroying it puts the
// previous Dialogs back.
//
//   ui::ScriptedDialogs d;
//   d.answer(ui::Answer::Yes, "Készletezi az adatot?");
//   d.onModal("BevBizNyomFormX", [](ui::FormBase& f) { f.unload(); });
//   window.Command1_Click();
//   EXPECT_EQ(d.lastMessage().text, "Nulla a mennyiség, nem lehet készletezni!");

#include "Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace ui {

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum class Kind { Message, Input } kind = Kind::Message;
        QString text;       // message text or input prompt
        QString title;      // as the person would see it (the program title when none was given)
        Icon icon = Icon::None;
        Buttons buttons = Buttons::OK;
        Answer answer = Answer::OK;   // messages: the button "pressed"
        QString input;                // input boxes: the text "typed" ("" for Cancel)
        QString defaultText;          // input boxes: the default answer offered
    };
    struct ProgramStart {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };
    struct PrintJob {
        QString jobName;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QString pdfPath;    // empty when the printer was "not ready"
        bool refused = false;   // the printer refused the drawn job
    };
    // What a modal show does when no callback is scripted for it.
    enum class ModalDefault {
        LeaveOpen,  // the show returns at once; the window stays open (and modal) for the test to act on
        Unload      // the window is unloaded (as code would), then the show returns
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // --- the script -------------------------------------------------------------------
    // The answer to the next message box that offers a choice (a box with only OK needs none).
    // With expectedText, a box with another text is reported as unexpected.
    ScriptedDialogs& answer(Answer a, const QString& expectedText = {});
    // The text typed into the next input box; "" stands for Cancel as well.
    ScriptedDialogs& answerInput(const QString& text, const QString& expectedPrompt = {});
    // Runs act while the named window (any window when formName is empty) is shown modally.
    ScriptedDialogs& onModal(const QString& formName, std::function<void(FormBase&)> act);
    void setModalDefault(ModalDefault d) { modalDefault_ = d; }
    // The next count print jobs find the printer not ready.
    void failPrinting(int count = 1) { printFailures_ += count; }
    // The next count print jobs are refused by the printer once their pages are drawn.
    void refusePrinting(int count = 1) { printRefusals_ += count; }
    // With no printer set up, every job ends with the box that tells where its PDF file is
    // (tellPdfFile), as the real thing does; by default the files stand for a printer.
    void setNoPrinter(bool on) { noPrinter_ = on; }
    // Folder of the PDF files (the working folder when empty).
    void setPrintFolder(const QString& folder) { printFolder_ = folder; }
    void setProgramStartResult(bool ok) { startResult_ = ok; }
    // Told about every box without a scripted answer and every answer whose text did not match.
    // Tests set it to fail (ADD_FAILURE); when unset the problems are kept in unexpected().
    std::function<void(const QString&)> onUnexpected;
    // Told when the program would end, with its exit code.
    std::function<void(int)> onEndProgram;

    // --- the record -------------------------------------------------------------------
    const std::vector<Shown>& shown() const { return shown_; }   // boxes in the order shown
    std::vector<Shown> messages() const;
    QStringList messageTexts() const;
    const Shown& lastMessage() const;   // throws when none was shown
    int messageCount() const;
    int beeps() const { return beeps_; }
    const std::vector<Pointer>& pointerHistory() const { return pointers_; }
    const QStringList& modalShows() const { return modalShows_; }
    const std::vector<ProgramStart>& programStarts() const { return starts_; }
    const QList<QUrl>& urls() const { return urls_; }
    const std::vector<PrintJob>& printJobs() const { return printJobs_; }
    const QStringList& unexpected() const { return unexpected_; }
    const std::vector<int>& programEnds() const { return ends_; }   // exit codes, in order
    // True when every scripted answer, input and modal callback has been used.
    bool scriptUsedUp() const { return answers_.empty() && inputs_.empty() && modals_.empty(); }
    // Forgets the record (not the script).
    void clearRecord();

    // --- Dialogs --------------------------------------------------------------------------
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    void beep() override { ++beeps_; }
    void setPointer(Pointer p) override { pointer_ = p; pointers_.push_back(p); }
    Pointer pointer() const override { return pointer_; }
    void runModal(FormBase& form) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool openUrl(const QUrl& url) override;
    std::unique_ptr<QPrinter> openPrinter(const QString& jobName, QPageLayout::Orientation orientation) override;
    // Records the end and tells onEndProgram; the test goes on.
    void endProgram(int exitCode) override;
    bool finishPrint(QPrinter& printer) override;

private:
    struct Scripted {
        QString expected;
        Answer answer = Answer::OK;
        QString text;
    };
    struct ModalAct {
        QString formName;
        std::function<void(FormBase&)> act;
    };
    void report(const QString& problem);

    Dialogs* previous_ = nullptr;
    std::deque<Scripted> answers_;
    std::deque<Scripted> inputs_;
    std::deque<ModalAct> modals_;
    ModalDefault modalDefault_ = ModalDefault::LeaveOpen;
    int printFailures_ = 0;
    int printRefusals_ = 0;
    bool noPrinter_ = false;
    QString printFolder_;
    bool startResult_ = true;

    std::vector<Shown> shown_;
    int beeps_ = 0;
    Pointer pointer_ = Pointer::Default;
    std::vector<Pointer> pointers_;
    QStringList modalShows_;
    std::vector<ProgramStart> starts_;
    QList<QUrl> urls_;
    std::vector<PrintJob> printJobs_;
    QStringList unexpected_;
    std::vector<int> ends_;
};

} // namespace ui
