#pragma once
// A print layout window: a page-sized window of numbered labels and lines that a caller fills
// and then shows modally, with three buttons along its top edge: Command1 "Tovább" (go on),
// Command2 (print, "Nyomtat" unless the window names it otherwise) and Command3 "Mégse" (cancel
// the print run), each with its picture above its caption. The shared print-cancel flag is set
// to 0 when the window loads and to 1 by "Mégse"; Escape and a close through the window frame
// (Alt+F4) are "Mégse" too, so that a page closed in passing is never taken for one gone on
// from. The window is unloaded by "Tovább" and "Mégse", so every page starts from the design
// captions. Printing puts the page, without its buttons and border, on one sheet in the
// window's orientation.
//
//   class BevBizNyomFormX : public ui::PrintLayoutWindow {
//   public:
//       BevBizNyomFormX() : PrintLayoutWindow("BevBizNyomFormX", 10875, 13245, QPageLayout::Portrait) {
//           setCancelFlag([](int v) { NyomtatasMegszakitva = v; });
//           setJobTitle("Raktári bevételi bizonylat");
//           setPrintFailureMessage("HIBA! A nyomtató nincs készenlétben!", "FIGYELEM! A nyomtatót kapcsolja be és ellenőrizze!");
//           addLabel(1, "RAKTÁRI BEVÉTELI BIZONYLAT", 3120, 720, 0, 0, ui::layoutFont(14.25, true, false, true));
//           addLine(240, 600, 10800, 600, 2);
//           ...
//       }
//   };

#include "Controls.h"
#include "Dialogs.h"
#include "FormBase.h"

#include <QPageLayout>
#include <functional>
#include <map>

class QPushButton;

namespace ui {

class PrintLayoutWindow : public FormBase {
    Q_OBJECT
public:
    PrintLayoutWindow(const QString& formName, int widthTwips, int heightTwips, QPageLayout::Orientation orientation);

    // --- for callers --------------------------------------------------------------------
    // A numbered label ("Label<number>"); touching it loads the window. Null when there is none.
    Label* label(int number);
    void setLabel(int number, const QString& text);
    QString labelText(int number) const;

    QPushButton* continueButton() const { return Command1; }
    QPushButton* printButton() const { return Command2; }
    QPushButton* cancelButton() const { return Command3; }

    // Prints the page as the print button does: false after a failure (the printer not ready or
    // refusing the job), whose message has then been shown.
    bool printPage();
    const QString& jobTitle() const { return jobTitle_; }

    // "Mégse" was pressed on the page last shown (the print-cancel flag is 1).
    bool cancelled() const { return cancelled_; }
    // Sets the print-cancel flag to 0, as a load does, at the start of a print run.
    void clearCancelFlag();

    QPageLayout::Orientation orientation() const { return orientation_; }
    // The page as printed: the client area inside the border.
    QWidget* page() const;
    // The page is framed by a single line (no title bar either way).
    bool singleBorder() const { return singleBorder_; }

protected:
    // --- for the layout windows ---------------------------------------------------------------
    // How the window sets the shared print-cancel flag.
    void setCancelFlag(std::function<void(int)> set) { setCancelFlag_ = std::move(set); }
    // The printout's title: the print job's name, and the name of its PDF file where no printer
    // is set up.
    void setJobTitle(const QString& title) { jobTitle_ = title; }
    // A page whose title label the filling code sets: the label's caption names the job.
    void setJobTitleLabel(int number) { jobTitleLabel_ = number; }
    // The message box of a failed print.
    void setPrintFailureMessage(const QString& text, const QString& title, Icon icon = Icon::Critical);
    // A label at a place in twips; a width of 0 sizes it to its caption. Opaque white unless
    // told otherwise (setBackColor).
    Label* addLabel(int number, const QString& caption, int left, int top, int width, int height, const QFont& font,
                    Qt::Alignment alignment = Qt::AlignLeft);
    // A frame line from (x1, y1) to (x2, y2), in twips, width in pixels.
    void addLine(int x1, int y1, int x2, int y2, int width = 1);
    // A fixed single border around the page, without a title bar (borderless by default).
    void setSingleBorder(bool on);

    void closeEvent(QCloseEvent* e) override;

    // The load step: the cancel flag to 0, the pointer to the arrow. A layout window with a load
    // step of its own calls this first.
    void Form_Load() override;

    QPushButton* Command1 = nullptr;   // "Tovább"
    QPushButton* Command2 = nullptr;   // print
    QPushButton* Command3 = nullptr;   // "Mégse"

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void setFlag(int v) const;

    QPageLayout::Orientation orientation_;
    QString jobTitle_;
    int jobTitleLabel_ = 0;
    std::function<void(int)> setCancelFlag_;
    QString failText_;
    QString failTitle_;
    Icon failIcon_ = Icon::Critical;
    bool cancelled_ = false;
    bool singleBorder_ = false;
    int widthTwips_ = 0;
    int heightTwips_ = 0;
    std::map<int, Label*> labels_;
    class PageArea* page_ = nullptr;
};

} // namespace ui
