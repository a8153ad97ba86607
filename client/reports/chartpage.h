#pragma once

#include "client/reports/frmrptmodal.h"

#include <QImage>
#include <QWidget>

class QChartView;
class QComboBox;
class QPushButton;

namespace zq::reports
{

// The chart page of a report: bars (or a pie or a line) of an amount column of the result by
// its grouping column, and, when the report spans months, a month-by-month line below. It can
// be printed and saved as a picture.
class ChartPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChartPage(TFrmRptModal &part, QWidget *parent = nullptr);

    // Draws the part's current result again (after a run or a change of the amount column).
    void refresh();
    // The amount column shown (one of the report's chart columns).
    QString amountField() const;
    void setAmountField(const QString &field);

    QChartView *barView() const { return m_bars; }
    QChartView *monthView() const { return m_months; }
    // The charts as one picture, as printed and saved.
    QImage image(const QSize &size = QSize(1000, 700)) const;
    // "导出图片": asks for a file (png, jpg, bmp) and writes the picture; false when not written.
    bool saveImage();
    bool saveImage(const QString &fileName);
    // "打印图表": the print preview of the picture.
    void print();

private:
    TFrmRptModal &m_part;
    QComboBox *m_amount = nullptr;
    QChartView *m_bars;
    QChartView *m_months;
    QPushButton *m_print;
    QPushButton *m_save;
};

} // namespace zq::reports
