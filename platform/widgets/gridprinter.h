#pragma once

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace zq::widgets
{

class DataGrid;

struct GridPrintOptions {
    QString title; // centred page header
    QFont titleFont = QFont(QStringLiteral("宋体"), 12, QFont::Bold);
    bool lineUnderTitle = true;
    // Centred page footer; "&[Page]" and "&[Pages]" become the page number and count.
    QString footer = QStringLiteral("第&[Page]页，共&[Pages]页");
    QFont footerFont = QFont(QStringLiteral("宋体"), 10);
    QFont font = QFont(QStringLiteral("宋体"), 9);
    bool fitToPageWidth = true; // columns scaled to the page width
};

// Prints the shown columns and the rows of a grid's dataset (titles on every page, the footer
// row at the end), with page header and footer. Rows are read without moving the dataset.
class GridPrinter
{
public:
    GridPrinter(const DataGrid &grid, GridPrintOptions options);
    int pageCount(QPrinter &printer) const;
    void print(QPrinter &printer) const;
    bool printToPdf(const QString &fileName) const; // A4, millimetre margins of 10
    // Print preview dialog (modal); returns when it closes.
    void preview(QWidget *parent = nullptr) const;
    // One page drawn at screen resolution on A4 (for a look at the layout).
    QImage pageImage(int page) const;

    static QString pageText(const QString &pattern, int page, int pages);

private:
    struct Layout;
    Layout layout(QPrinter &printer) const;
    void paintPage(QPainter &painter, const Layout &layout, int page) const;
    const DataGrid &m_grid;
    GridPrintOptions m_options;
};

} // namespace zq::widgets
