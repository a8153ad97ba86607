#pragma once

#include "platform/office/sheetmodel.h"

#include <QList>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace zq::office
{

// Prints a sheet as a spreadsheet program prints it: cells with their fonts, fills, alignment
// and borders, merged ranges as one cell, column widths and row heights, the sheet's page
// margins (top, bottom, left, right, header and footer), orientation and paper; rows split
// into pages with the repeated title rows on top of each further page; the page footer
// ("第 n 页，共 m 页" unless the sheet has its own). A sheet wider than the page is scaled to the
// page's width.
class SheetPrinter
{
public:
    explicit SheetPrinter(const SheetModel &sheet);

    // Page size, orientation and margins of the sheet set on a printer.
    void setUp(QPrinter &printer) const;
    int pageCount(QPrinter &printer) const;
    void print(QPrinter &printer) const;
    // Prints to a PDF file; false with a reason when it cannot be written.
    bool printToPdf(const QString &fileName, QString *error = nullptr) const;
    // The print preview (modal; its print button prints on a chosen printer).
    void preview(QWidget *parent = nullptr, const QString &title = {}) const;

    // Column width in characters to points, as a sheet converts them.
    static double columnPoints(double characters);

private:
    struct Layout;
    Layout layout(QPrinter &printer) const;
    void paintPage(QPainter &painter, const Layout &layout, int page) const;
    const SheetModel &m_sheet;
};

} // namespace zq::office
