#pragma once
// A fresh, empty working folder for one test; the process works in it while the object lives,
// as the program works in its warehouse folder.
#include <QDir>
#include <QTemporaryDir>

class TempFolder {
public:
    TempFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~TempFolder() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};
