#include "SzamlaParameterFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "HelpFormX.h"
#include "Module1.h"
#include "SerultFajl.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

using engine::DbError;
using engine::Value;

SzamlaParameterFormX::SzamlaParameterFormX()
    : FormBase(QStringLiteral("SzamlaParameterFormX"))
{
    setWindowTitle(QString::fromUtf8("Paraméterek-Beállítások - Palmorin"));
    setClientSizeTwips(11790, 780);
    ui::setBackColor(client(), ui::vbColor(0xE0E0E0));

    EmblemaData.hide();
    EmblemaData.setObjectName(QStringLiteral("EmblemaData"));
    ui::place(&DBGrid1, 0, 0, 10560, 780);
    DBGrid1.setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1.setColumns({
        {QStringLiteral("EmblemaPath"), QStringLiteral("EmblemaPath"), 2400, false},
        {QString::fromUtf8("Példányszám"), QString::fromUtf8("Példányszám"), 1300, false},
        {QStringLiteral("Tizedes"), QStringLiteral("Tizedes"), 900, false},
        {QStringLiteral("DevizaNem"), QStringLiteral("DevizaNem"), 1150, false},
        {QStringLiteral("VixRaktPath"), QStringLiteral("VixRaktPath"), 1800, false},
        {QStringLiteral("InterfacePath"), QStringLiteral("LedrinaW path"), 1800, false},
        {QString::fromUtf8("SorszámKiegészités"), QString::fromUtf8("SorszámKiegészités"), 1900, false},
    });
    DBGrid1.setAllowUpdate(true);
    DBGrid1.setAllowDelete(false);
    // The one-row grid has no header sort.
    DBGrid1.setHeaderSort(false);
    DBGrid1.setKeyPress([this](int& key) { DBGrid1_KeyPress(key); });
    DBGrid1.view()->installEventFilter(this);

    Command1 = new QPushButton(QStringLiteral("OK"), client());
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::place(Command1, 10680, 150, 1020, 450);
    connect(Command1, &QPushButton::clicked, this, &SzamlaParameterFormX::Command1_Click);
    setDefaultButton(Command1);

    Segedlet = menuBar()->addAction(QString::fromUtf8("&Segédlet"));
    Segedlet->setObjectName(QStringLiteral("Segedlet"));
    connect(Segedlet, &QAction::triggered, this, &SzamlaParameterFormX::Segedlet_Click);
    Kilepes = menuBar()->addAction(QString::fromUtf8("&Kilépés"));
    Kilepes->setObjectName(QStringLiteral("Kilepes"));
    connect(Kilepes, &QAction::triggered, this, &SzamlaParameterFormX::Kilepes_Click);

    useQuitFlag([this] { Kilepes_Click(); });
}

SzamlaParameterFormX& SzamlaParameterFormX::instance()
{
    return ui::Forms::get<SzamlaParameterFormX>();
}

void SzamlaParameterFormX::Form_Load()
{
    // A damaged parameter.kmx is said here, naming it, and the window closes before its row is
    // made or anything else is written into the file.
    if (Module1::SerultAdatbazis(QStringLiteral("parameter.kmx"), QStringLiteral("EmblemaPath")))
        unload();
}

void SzamlaParameterFormX::Form_Activate()
{
    if (!EmblemaData.isOpen())
        return;
    engine::Recordset& rs = EmblemaData.rs();
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        return;
    }
    // The window makes sure the row exists.
    ui::dbStep(
        [&] {
            EmblemaData.addNew();
            rs.setValue(QStringLiteral("Tizedes"), Value(0));
            rs.setValue(QStringLiteral("DevizaNem"), Value(QStringLiteral("Ft")));
            EmblemaData.update();
        },
        {.arrow = false, .box = false, .undo = [&rs] {
             if (rs.editMode() != engine::EditMode::None)
                 rs.cancelUpdate();
         }});
}

// The editor of the cell being edited, or null.
QLineEdit* SzamlaParameterFormX::Szerkeszto() const
{
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor && DBGrid1.view()->isAncestorOf(editor) ? editor : nullptr;
}

// The text of the current cell: what its editor holds while it is being edited.
QString SzamlaParameterFormX::CellaSzoveg() const
{
    if (QLineEdit* editor = Szerkeszto())
        return editor->text();
    return DBGrid1.view()->currentIndex().data(Qt::EditRole).toString();
}

void SzamlaParameterFormX::DBGrid1_KeyPress(int& key)
{
    const QString mezo = DBGrid1.columnField(DBGrid1.currentColumn());
    const bool szamjegy = key >= '0' && key <= '9';
    int hossz = 100;
    if (mezo == QString::fromUtf8("Példányszám")) {
        if (!szamjegy && key != 8) {
            key = 0;
            ui::dialogs().beep();
            ui::dialogs().message(QString::fromUtf8("A 'Delete' gombbal törölje a számot és adja be az újat!"),
                                  QString::fromUtf8("FIGYELEM!"), ui::Icon::Exclamation);
            return;
        }
        hossz = 1;
    } else if (mezo == QStringLiteral("Tizedes")) {
        if (!(key >= '0' && key <= '3') && key != 8) {
            key = 0;
            ui::dialogs().beep();
            ui::dialogs().message(QString::fromUtf8("A 'Delete' gombbal törölje a számot és adja be az újat 0-3 - ig!"),
                                  QString::fromUtf8("FIGYELEM! "), ui::Icon::Exclamation);
            return;
        }
        hossz = 1;
    } else if (mezo == QStringLiteral("DevizaNem")) {
        if (key != 8) {
            key = 0;
            ui::dialogs().beep();
            return;
        }
        hossz = 3;
    } else if (mezo == QString::fromUtf8("SorszámKiegészités")) {
        hossz = 0;
    }
    // Backspace counts too: a full cell is emptied with Delete, as the messages say.
    if (CellaSzoveg().size() >= hossz) {
        key = 0;
        ui::dialogs().beep();
    }
}

// Delete on a cell that is not being edited opens it empty, ready for the new value.
void SzamlaParameterFormX::CellaSzerkesztes()
{
    QTableView* v = DBGrid1.view();
    const QModelIndex i = v->currentIndex();
    if (!i.isValid() || !(i.flags() & Qt::ItemIsEditable))
        return;
    v->edit(i);
    if (QLineEdit* editor = Szerkeszto())
        editor->clear();
}

bool SzamlaParameterFormX::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBGrid1.view() && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete && !Szerkeszto()) {
        CellaSzerkesztes();
        return true;
    }
    return FormBase::eventFilter(watched, e);
}

void SzamlaParameterFormX::Command1_Click()
{
    if (!EmblemaData.isOpen() || EmblemaData.recordCount() == 0)
        return;
    engine::Recordset& rs = EmblemaData.rs();
    if (!ui::dbStep([&rs] { rs.moveFirst(); }, ui::reportedBy(EmblemaData)))
        return;
    const QString ut = Funcs::NullSzovegText(rs.value(QStringLiteral("EmblemaPath")));
    if (ut.isEmpty())
        return;
    // Only a check that the picture loads: it is not kept or shown.
    QImage kep;
    if (!kep.load(ut)) {
        ui::dialogs().beep();
        ui::dialogs().message(QString::fromUtf8("Hibásan adta meg a képállomány helyét és/vagy a file nevet!"),
                              QStringLiteral("HIBA! (path vagy file)"), ui::Icon::Critical);
    }
}

void SzamlaParameterFormX::Segedlet_Click()
{
    Module1::SegedletKulcs = QStringLiteral("ParameterFormX");
    HelpFormX::instance().showModal(this);
}

void SzamlaParameterFormX::Kilepes_Click()
{
    // A value still being typed in the grid is stored before the recordset closes.
    if (QLineEdit* editor = Szerkeszto())
        QMetaObject::invokeMethod(DBGrid1.view(), "commitData", Q_ARG(QWidget*, editor));
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&EmblemaData}))
        return;
    SetQui(0);
    unload();
}
