// Another program on the same desktop, for the tests that check the program never takes the
// keyboard from it: one window with a line edit, at the place given (x y), that writes its window
// id once it is shown ("shown <id>") and its text at every change ("text <text>"), a line each.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("Másik program"));
    edit.resize(300, 40);
    if (argc >= 3)
        edit.move(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    edit.show();
    std::printf("shown %llu\n", static_cast<unsigned long long>(edit.winId()));
    std::fflush(stdout);
    return app.exec();
}
