#pragma once
// The window the long-work tests work at: a box that has the keyboard and a button whose clicks are
// counted.
#include "FormBase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

class WorkDesk : public ui::FormBase {
public:
    WorkDesk()
        : FormBase(QStringLiteral("Desk"))
    {
        setWindowTitle(QStringLiteral("Asztal"));
        auto* layout = new QVBoxLayout(client());
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        client()->setFixedSize(300, 120);
    }
    QLineEdit* edit = new QLineEdit(client());
    QPushButton* button = new QPushButton(QStringLiteral("Gomb"), client());
    int clicks = 0;
};
