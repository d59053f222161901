/*
 * Installs itself as the program's dialogs while it lives, and the destructor puts the earlier
 * dialogs back. Message boxes, input boxes and modal forms take their answers from queues filled
 * beforehand by answer, answerInput and onModal, each used once in order. Each box shown is kept
 * in shown_. Anything off the script goes through report into unexpected_ and the onUnexpected
 * callback. Program starts, ends, opened URLs and print jobs are recorded: starts return
 * startResult_, URLs always succeed, and printing opens a PDF printer in a folder.
 */
#include "ScriptedDialogs.h"

#include "FormBase.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <stdexcept>

namespace ui {

namespace {
// The answers follow the buttons' order, so front() is the first button. That is the answer given
// when the script has none for a box or names a button the box lacks.
std::vector<Answer> answersOf(Buttons b)
{
    switch (b) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::OK};
}
} // namespace

// The dialogs in use are read before setDialogs replaces them, so nested instances restore each
// other in reverse order as they are destroyed.
ScriptedDialogs::ScriptedDialogs()
    : previous_(&dialogs())
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs(previous_);
}

// An empty expectedText accepts whatever message takes this answer.
ScriptedDialogs& ScriptedDialogs::answer(Answer a, const QString& expectedText)
{
    answers_.push_back({expectedText, a, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(const QString& text, const QString& expectedPrompt)
{
    inputs_.push_back({expectedPrompt, Answer::OK, text});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onModal(const QString& formName, std::function<void(FormBase&)> act)
{
    modals_.push_back({formName, std::move(act)});
    return *this;
}

std::vector<ScriptedDialogs::Shown> ScriptedDialogs::messages() const
{
    std::vector<Shown> out;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Kind::Message)
            out.push_back(s);
    return out;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == Shown::Kind::Message)
            out << s.text;
    return out;
}

// Searches from the newest record back. Input boxes are skipped, and with no message at all it
// throws instead of returning.
const ScriptedDialogs::Shown& ScriptedDialogs::lastMessage() const
{
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (it->kind == Shown::Kind::Message)
            return *it;
    throw std::logic_error("no message box was shown");
}

int ScriptedDialogs::messageCount() const
{
    return int(messages().size());
}

// Only the record is emptied. Queued answers, inputs, modal acts and the counts of print failures
// and refusals stay for later calls.
void ScriptedDialogs::clearRecord()
{
    shown_.clear();
    beeps_ = 0;
    pointers_.clear();
    modalShows_.clear();
    starts_.clear();
    urls_.clear();
    printJobs_.clear();
    unexpected_.clear();
    ends_.clear();
}

void ScriptedDialogs::report(const QString& problem)
{
    unexpected_ << problem;
    if (onUnexpected)
        onUnexpected(problem);
}

// A box with only OK takes no scripted answer and reports nothing. For YesNo with a scripted
// Cancel, the mismatch is reported and the box answers Yes. A mismatched expected text is
// reported, but the answer is still used.
Answer ScriptedDialogs::message(const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    Shown s;
    s.kind = Shown::Kind::Message;
    s.text = text;
    s.title = title.isEmpty() ? programTitle() : title;
    s.icon = icon;
    s.buttons = buttons;
    const std::vector<Answer> offered = answersOf(buttons);
    if (buttons == Buttons::OK) {
        s.answer = Answer::OK;
    } else if (answers_.empty()) {
        report(QStringLiteral("message box without a scripted answer: ") + text);
        s.answer = offered.front();
    } else {
        const Scripted next = answers_.front();
        answers_.pop_front();
        if (!next.expected.isEmpty() && next.expected != text)
            report(QStringLiteral("message box \"%1\" answered with the answer meant for \"%2\"").arg(text, next.expected));
        if (std::find(offered.begin(), offered.end(), next.answer) == offered.end()) {
            report(QStringLiteral("scripted answer %1 is not a button of \"%2\"").arg(buttonText(next.answer), text));
            s.answer = offered.front();
        } else {
            s.answer = next.answer;
        }
    }
    shown_.push_back(s);
    return s.answer;
}

// With no scripted input the result is the empty string, not defaultText.
QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    Shown s;
    s.kind = Shown::Kind::Input;
    s.text = prompt;
    s.title = title.isEmpty() ? programTitle() : title;
    s.defaultText = defaultText;
    if (inputs_.empty()) {
        report(QStringLiteral("input box without a scripted answer: ") + prompt);
    } else {
        const Scripted next = inputs_.front();
        inputs_.pop_front();
        if (!next.expected.isEmpty() && next.expected != prompt)
            report(QStringLiteral("input box \"%1\" answered with the answer meant for \"%2\"").arg(prompt, next.expected));
        s.input = next.text;
    }
    shown_.push_back(s);
    return s.input;
}

// Every modal showing is recorded. The front act is used only when its form name is empty or
// matches; otherwise it stays queued. The default then applies, and under Unload a loaded form is
// unloaded.
void ScriptedDialogs::runModal(FormBase& form)
{
    modalShows_ << form.formName();
    if (!modals_.empty() && (modals_.front().formName.isEmpty() || modals_.front().formName == form.formName())) {
        ModalAct next = std::move(modals_.front());
        modals_.pop_front();
        if (next.act)
            next.act(form);
        return;
    }
    if (modalDefault_ == ModalDefault::Unload && form.isLoaded())
        form.unload();
}

bool ScriptedDialogs::startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    starts_.push_back({program, arguments, workingFolder});
    return startResult_;
}

void ScriptedDialogs::endProgram(int exitCode)
{
    ends_.push_back(exitCode);
    if (onEndProgram)
        onEndProgram(exitCode);
}

bool ScriptedDialogs::openUrl(const QUrl& url)
{
    urls_ << url;
    return true;
}

// While printFailures_ is above zero, each call records a job with no PDF path and returns null.
// The page is A4 whatever the caller wants.
std::unique_ptr<QPrinter> ScriptedDialogs::openPrinter(const QString& jobName, QPageLayout::Orientation orientation)
{
    PrintJob job{jobName, orientation, {}};
    if (printFailures_ > 0) {
        --printFailures_;
        printJobs_.push_back(job);
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(orientation);
    printer->setDocName(jobName);
    const QString folder = printFolder_.isEmpty() ? QDir::currentPath() : printFolder_;
    job.pdfPath = uniquePdfPath(folder, jobName);
    // A job opened but not yet written has no file: keep names apart by the record as well.
    for (int n = 2; std::any_of(printJobs_.begin(), printJobs_.end(), [&](const PrintJob& j) { return j.pdfPath == job.pdfPath; }); ++n)
        job.pdfPath = uniquePdfPath(folder, jobName + QLatin1Char('-') + QString::number(n));
    printer->setOutputFileName(job.pdfPath);
    printJobs_.push_back(job);
    return printer;
}

// Takes the newest job printing to this file. Jobs whose open failed have no path and never match.
// A refusal marks that job refused and fails the print.
bool ScriptedDialogs::finishPrint(QPrinter& printer)
{
    auto job = std::find_if(printJobs_.rbegin(), printJobs_.rend(),
                            [&](const PrintJob& j) { return !j.pdfPath.isEmpty() && j.pdfPath == printer.outputFileName(); });
    if (printRefusals_ > 0) {
        --printRefusals_;
        if (job != printJobs_.rend())
            job->refused = true;
        return false;
    }
    if (noPrinter_)
        tellPdfFile(printer.outputFileName());
    return true;
}

} // namespace ui
