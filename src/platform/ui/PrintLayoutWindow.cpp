/*
 * Builds a page-sized layout window: a white PageArea holds numbered labels and the frame lines it
 * paints, with three buttons along its top edge. Labels live in a number-keyed map, so filling
 * code reaches them by number, and reaching one through label() loads the window first. Loading
 * clears the cancel flag. "Tovább" only unloads, while "Mégse" and a close through the frame set
 * cancelled_ and the shared flag to 1 before unloading. printPage hides the buttons, prints the
 * page widget through printWidgetPage, reports a failure in a message box and then puts each
 * button back as it was.
 */
#include "PrintLayoutWindow.h"

#include "Format.h"
#include "Kepek.h"
#include "Printing.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <vector>

namespace ui {

// The page: a white sheet that draws the frame lines under the labels.
class PageArea : public QWidget {
public:
    explicit PageArea(QWidget* parent)
        : QWidget(parent)
    {
        setProperty("uiContainer", true);
        setBackColor(this, Qt::white);
    }
    struct Line {
        QLine line;
        int width;
    };
    // Frame lines in pixels, already converted from twips by addLine. Qt paints child widgets
    // after the parent's paintEvent, so the opaque white labels cover any line they overlap.
    std::vector<Line> lines;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (const Line& l : lines) {
            p.setPen(QPen(Qt::black, l.width));
            p.drawLine(l.line);
        }
    }
};

PrintLayoutWindow::PrintLayoutWindow(const QString& formName, int widthTwips, int heightTwips,
                                     QPageLayout::Orientation orientation)
    : FormBase(formName)
    , orientation_(orientation)
    , widthTwips_(widthTwips)
    , heightTwips_(heightTwips)
{
    setBorderStyle(BorderStyle::None);
    setClientSizeTwips(widthTwips, heightTwips);
    page_ = new PageArea(client());
    page_->setGeometry(0, 0, tw(widthTwips), tw(heightTwips));

    // The buttons come first so that "Tovább" has the focus when the window opens.
    Command1 = new QPushButton(QStringLiteral("Tovább"), page_);
    Command2 = new QPushButton(QStringLiteral("Nyomtat"), page_);
    Command3 = new QPushButton(QStringLiteral("Mégse"), page_);
    const int width = 1335, height = 615;
    // Buttons 1335 twips wide sit right-aligned with 120-twip gaps between them. For a page 10875
    // twips wide, they start at 6630, 8085 and 9540, and the last one ends at the right edge.
    place(Command1, widthTwips - 3 * width - 240, 0, width, height);
    place(Command2, widthTwips - 2 * width - 120, 0, width, height);
    place(Command3, widthTwips - width, 0, width, height);
    for (QPushButton* b : {Command1, Command2, Command3})
        setBackColor(b, vbColor(0xFFFF00));
    kepFelett(Command1, kep(Kep::Tovabb, 18));
    kepFelett(Command2, kep(Kep::Nyomtat, 18));
    kepFelett(Command3, kep(Kep::Megse, 17));
    // Escape goes through Command3, so it sets the cancel flag just as a click on "Mégse" does.
    setCancelButton(Command3);
    connect(Command1, &QPushButton::clicked, this, &PrintLayoutWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &PrintLayoutWindow::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &PrintLayoutWindow::Command3_Click);

    // Default message for a failed print, used until setPrintFailureMessage replaces it.
    failText_ = QStringLiteral("A nyomtató nincs készenlétben!");
    failTitle_ = QStringLiteral("FIGYELEM!");
}

QWidget* PrintLayoutWindow::page() const
{
    return page_;
}

void PrintLayoutWindow::setPrintFailureMessage(const QString& text, const QString& title, Icon icon)
{
    failText_ = text;
    failTitle_ = title;
    failIcon_ = icon;
}

Label* PrintLayoutWindow::addLabel(int number, const QString& caption, int left, int top, int width, int height,
                                   const QFont& font, Qt::Alignment alignment)
{
    auto* l = new Label(page_, caption);
    l->setObjectName(QStringLiteral("Label%1").arg(number));
    l->setFont(font);
    // AlignTop is always added, so a label's text starts at its top whatever alignment the caller
    // asks for.
    l->setAlignment(alignment | Qt::AlignTop);
    setBackColor(l, Qt::white);
    setForeColor(l, Qt::black);
    // A positive width fixes the label's box. Otherwise the label sits at left/top and sizes
    // itself to its caption, and height is ignored.
    if (width > 0) {
        place(l, left, top, width, height);
    } else {
        l->move(tw(left), tw(top));
        l->setAutoSize(true);
    }
    // A repeated number replaces the map entry, but the earlier label stays on the page.
    labels_[number] = l;
    return l;
}

void PrintLayoutWindow::setSingleBorder(bool on)
{
    // The window manager draws no border without a title bar: the window draws its own line
    // around the page, and printing takes the page alone.
    singleBorder_ = on;
    // With the border on, the client grows by two pixels and the page moves in by one, so the
    // black client background shows as a one-pixel frame. page() stays the inner widget, which is
    // why a print leaves the frame out.
    const int b = on ? 1 : 0;
    client()->setFixedSize(tw(widthTwips_) + 2 * b, tw(heightTwips_) + 2 * b);
    page_->move(b, b);
    if (on)
        setBackColor(client(), QColor(Qt::black));
}

void PrintLayoutWindow::closeEvent(QCloseEvent* e)
{
    // The close event itself never closes the window. A loaded window runs the "Mégse" path
    // instead, so the run is cancelled and the window unloaded.
    e->ignore();
    if (isLoaded())
        Command3_Click();
}

void PrintLayoutWindow::addLine(int x1, int y1, int x2, int y2, int width)
{
    page_->lines.push_back({QLine(tw(x1), tw(y1), tw(x2), tw(y2)), width});
}

Label* PrintLayoutWindow::label(int number)
{
    // Loading first means the caller works on a loaded window, and the load step sets the cancel
    // flag to 0.
    load();
    auto it = labels_.find(number);
    return it == labels_.end() ? nullptr : it->second;
}

void PrintLayoutWindow::setLabel(int number, const QString& text)
{
    if (Label* l = label(number))
        l->setText(text);
}

QString PrintLayoutWindow::labelText(int number) const
{
    // Unlike label(), this does not load the window, so it reads captions as they stand.
    auto it = labels_.find(number);
    return it == labels_.end() ? QString() : it->second->text();
}

void PrintLayoutWindow::setFlag(int v) const
{
    // Without a setter, only cancelled_ records the cancel.
    if (setCancelFlag_)
        setCancelFlag_(v);
}

void PrintLayoutWindow::clearCancelFlag()
{
    cancelled_ = false;
    setFlag(0);
}

void PrintLayoutWindow::Form_Load()
{
    clearCancelFlag();
    dialogs().setPointer(Pointer::Arrow);
}

bool PrintLayoutWindow::printPage()
{
    dialogs().setPointer(Pointer::Hourglass);
    // Visibility is recorded so that a button the caller had hidden stays hidden after the print.
    const bool wasShown[] = {Command1->isVisibleTo(page_), Command2->isVisibleTo(page_), Command3->isVisibleTo(page_)};
    Command1->hide();
    Command2->hide();
    Command3->hide();
    // The job name is chosen in order: the title label's trimmed caption, then jobTitle_, then the
    // window title. An empty title label with jobTitle_ set to "Raktári bevételi bizonylat" names
    // the job "Raktári bevételi bizonylat".
    QString job = jobTitleLabel_ ? labelText(jobTitleLabel_).trimmed() : jobTitle_;
    if (job.isEmpty())
        job = jobTitle_.isEmpty() ? windowTitle() : jobTitle_;
    const bool ok = printWidgetPage(page_, job, orientation_);
    if (!ok) {
        // The arrow pointer comes back before the beep and message, so the box is not shown under
        // the hourglass.
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(failText_, failTitle_, failIcon_, Buttons::OK);
    }
    Command1->setVisible(wasShown[0]);
    Command2->setVisible(wasShown[1]);
    Command3->setVisible(wasShown[2]);
    if (ok)
        dialogs().setPointer(Pointer::Arrow);
    return ok;
}

void PrintLayoutWindow::Command1_Click()
{
    // Unloading without touching the flag leaves cancelled_ as the load step left it, which is
    // false.
    unload();
}

void PrintLayoutWindow::Command2_Click()
{
    printPage();
}

void PrintLayoutWindow::Command3_Click()
{
    cancelled_ = true;
    setFlag(1);
    unload();
}

} // namespace ui
