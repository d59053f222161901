#pragma once
// The program's real message boxes on a machine without a printer: a print goes into a PDF file in
// the given folder, and the box that tells where the file is comes up, whatever printers the
// machine that runs the tests has. Installed while the object lives.
#include "Dialogs.h"

#include <QPrinter>
#include <memory>

class BoxesWithoutPrinter : public ui::QtDialogs {
public:
    explicit BoxesWithoutPrinter(QString folder)
        : previous_(&ui::dialogs())
        , folder_(std::move(folder))
    {
        ui::setDialogs(this);
    }
    ~BoxesWithoutPrinter() override { ui::setDialogs(previous_); }
    std::unique_ptr<QPrinter> openPrinter(const QString& jobName, QPageLayout::Orientation orientation) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageOrientation(orientation);
        printer->setOutputFileName(ui::uniquePdfPath(folder_, jobName));
        return printer;
    }

private:
    ui::Dialogs* previous_;
    QString folder_;
};
