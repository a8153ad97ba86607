/*
 * Draws a report's chart tab with Qt Charts: an upper chart of the report's grouped amounts (bar,
 * pie or line, as the report's chart spec says) and a lower month-by-month line chart. The
 * constructor builds an optional amount picker, print and export buttons, and the two chart views.
 * refresh() reads the chosen amount field, asks the report part for points and swaps in new
 * charts. image() renders whatever the views hold, so print and export show the last refresh.
 */
#include "client/reports/chartpage.h"

#include "client/reports/reportexport.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace zq::reports
{

using namespace zq::widgets;

namespace
{

QString shortLabel(const QString &text)
{
    // Long names are cut to 11 characters plus an ellipsis, so no label exceeds 12 characters.
    return text.size() > 12 ? text.left(11) + QStringLiteral("…") : text;
}

// Horizontal bars, the largest on top: the group names stay readable however many there are.
void fillBars(QChart *chart, const QList<ChartPoint> &points, const QString &name)
{
    auto *set = new QBarSet(name);
    set->setLabelColor(QColor(0x33, 0x33, 0x33));
    QStringList labels;
    // Both bounds start at 0, so the value axis always includes zero: values from 5 to 40 give a
    // range from 0 up.
    double low = 0;
    double high = 0;
    // A category axis draws the first appended category at the bottom, so appending in reverse
    // puts the first point on top.
    for (auto it = points.crbegin(); it != points.crend(); ++it) {
        *set << it->value;
        labels << (it->label.isEmpty() ? QStringLiteral("(无)") : shortLabel(it->label));
        low = std::min(low, it->value);
        high = std::max(high, it->value);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    auto *groups = new QBarCategoryAxis;
    groups->append(labels);
    // Many groups share the height: a smaller font keeps every name shown.
    if (labels.size() > 12) {
        QFont small = groups->labelsFont();
        // The font shrinks with the number of groups but not below 6.5 pt. With a 9 pt font and 24
        // groups, 9 × 12 / 24 × 1.4 = 6.3, so 6.5 is used; value labels are hidden above 30
        // groups.
        small.setPointSizeF(std::max(6.5, small.pointSizeF() * 12.0 / labels.size() * 1.4));
        groups->setLabelsFont(small);
        series->setLabelsVisible(labels.size() <= 30);
    }
    chart->addAxis(groups, Qt::AlignLeft);
    series->attachAxis(groups);
    auto *values = new QValueAxis;
    // The 15% headroom leaves space for the labels outside the bar ends: a high of 40 gives 46
    // before nice numbers. With no points or all zeros, high equals low and the range becomes 0 to
    // 1.
    values->setRange(low, high > low ? high * 1.15 : low + 1);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
}

void fillLine(QChart *chart, const QList<ChartPoint> &points, const QString &name)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPointsVisible(true);
    series->setPointLabelsVisible(true);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series->setPointLabelsColor(QColor(0x33, 0x33, 0x33));
    QStringList labels;
    double low = 0;
    double high = 0;
    for (int i = 0; i < points.size(); ++i) {
        // X positions are the indices 0..n-1, which line up with the category labels appended in
        // the same order.
        series->append(i, points.at(i).value);
        labels << shortLabel(points.at(i).label);
        low = std::min(low, points.at(i).value);
        high = std::max(high, points.at(i).value);
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setRange(low, high > low ? high * 1.15 : low + 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void fillPie(QChart *chart, const QList<ChartPoint> &points)
{
    auto *series = new QPieSeries;
    for (const ChartPoint &p : points) {
        // Only positive values become slices, so zero or negative groups are left out and the
        // percentages cover the rest.
        if (p.value > 0)
            series->append(p.label.isEmpty() ? QStringLiteral("(无)") : p.label, p.value);
    }
    for (QPieSlice *slice : series->slices()) {
        // percentage() is a fraction from 0 to 1, so a slice holding a quarter of the total reads
        // "name 25.0%".
        slice->setLabel(
            QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        slice->setLabelVisible(true);
    }
    chart->addSeries(series);
}

} // namespace

ChartPage::ChartPage(TFrmRptModal &part, QWidget *parent) : QWidget(parent), m_part(part)
{
    setObjectName(QStringLiteral("ChartPage"));
    const ReportChart spec = m_part.Chart();
    auto *top = new QHBoxLayout;
    top->setSpacing(look::kSpacing);
    // The picker exists only with two or more amount fields; otherwise amountField() falls back to
    // the spec's first field.
    if (spec.amountFields.size() > 1) {
        auto *label = new QLabel(QStringLiteral("图表数据"), this);
        m_amount = new QComboBox(this);
        m_amount->setObjectName(QStringLiteral("cmbChartAmount"));
        for (const QString &f : spec.amountFields)
            m_amount->addItem(m_part.columnCaption(f), f);
        // Each change of the chosen amount redraws both charts.
        connect(m_amount, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
        top->addWidget(label);
        top->addWidget(m_amount);
    }
    top->addStretch();
    m_print =
        actionButton(this, QStringLiteral("btnPrintChart"), QStringLiteral("打印图表"), [this] { print(); });
    m_print->setIcon(icon(StandardAction::Print));
    m_save = actionButton(this, QStringLiteral("btnSaveChart"), QStringLiteral("导出图片"),
                          [this] { saveImage(); });
    m_save->setIcon(icon(StandardAction::Export));
    top->addWidget(m_print);
    top->addWidget(m_save);

    m_bars = new QChartView(this);
    m_bars->setObjectName(QStringLiteral("chartBars"));
    m_bars->setRenderHint(QPainter::Antialiasing);
    m_months = new QChartView(this);
    m_months->setObjectName(QStringLiteral("chartMonths"));
    m_months->setRenderHint(QPainter::Antialiasing);
    // Stays hidden until refresh() finds monthly points.
    m_months->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(look::kGroupMargin, look::kGroupMargin, look::kGroupMargin,
                               look::kGroupMargin);
    layout->setSpacing(look::kSpacing);
    layout->addLayout(top);
    // The views share the height in the ratio 3 to 2.
    layout->addWidget(m_bars, 3);
    layout->addWidget(m_months, 2);
}

QString ChartPage::amountField() const
{
    // Item data holds the field name; the item text is only its caption.
    if (m_amount)
        return m_amount->currentData().toString();
    const QStringList fields = m_part.Chart().amountFields;
    // A report with no amount fields yields an empty field.
    return fields.isEmpty() ? QString() : fields.first();
}

void ChartPage::setAmountField(const QString &field)
{
    if (m_amount) {
        const int i = m_amount->findData(field);
        // An unknown field is ignored. A real change of index emits currentIndexChanged, which
        // runs refresh().
        if (i >= 0)
            m_amount->setCurrentIndex(i);
    }
}

void ChartPage::refresh()
{
    const QString field = amountField();
    const QString caption = m_part.columnCaption(field);
    const ReportChart spec = m_part.Chart();
    // When the spec has no title, the title is the report caption plus the amount's caption.
    const QString title =
        spec.title.isEmpty() ? m_part.Caption + QStringLiteral(" - ") + caption : spec.title;

    auto *bars = new QChart;
    bars->setTitle(title);
    bars->legend()->setVisible(false); // the bars, points and slices carry their own labels
    bars->setAnimationOptions(QChart::NoAnimation);
    const QList<ChartPoint> points = m_part.ChartBars(field, spec.top);
    switch (spec.kind) {
    case ChartKind::Bar:
        fillBars(bars, points, caption);
        break;
    case ChartKind::Pie:
        fillPie(bars, points);
        break;
    case ChartKind::Line:
        fillLine(bars, points, caption);
        break;
    }
    // setChart gives up ownership of the previous chart rather than deleting it, so the old chart
    // is deleted only after the swap.
    QChart *old = m_bars->chart();
    m_bars->setChart(bars);
    delete old;

    const QList<ChartPoint> months = m_part.ChartMonths(field);
    QChart *oldMonths = m_months->chart();
    auto *line = new QChart;
    line->setTitle(caption + QStringLiteral("（按月）"));
    line->legend()->setVisible(false);
    line->setAnimationOptions(QChart::NoAnimation);
    // With no monthly points the view gets an empty chart and is hidden below.
    if (!months.isEmpty())
        fillLine(line, months, caption);
    m_months->setChart(line);
    delete oldMonths;
    m_months->setVisible(!months.isEmpty());
}

QImage ChartPage::image(const QSize &size) const
{
    // isVisible() is false while the page itself is not shown, so the part is also asked whether
    // monthly points exist.
    const bool withMonths = m_months->isVisible() || !m_part.ChartMonths(amountField()).isEmpty();
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Bars take three fifths of the height when the monthly chart is included: 700 pixels split
    // into 420 and 280.
    const int barsHeight = withMonths ? size.height() * 3 / 5 : size.height();
    m_bars->chart()->scene()->render(&painter, QRectF(0, 0, size.width(), barsHeight));
    if (withMonths)
        m_months->chart()->scene()->render(&painter,
                                           QRectF(0, barsHeight, size.width(), size.height() - barsHeight));
    return picture;
}

bool ChartPage::saveImage(const QString &fileName)
{
    return image().save(fileName);
}

bool ChartPage::saveImage()
{
    QFileDialog dialog(this, QStringLiteral("导出图片"));
    dialog.setObjectName(QStringLiteral("SaveImageDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("JPEG 图片 (*.jpg)"),
                           QStringLiteral("位图 (*.bmp)")});
    dialog.selectFile(m_part.Caption);
    // The export is abandoned when the dialog answer is false.
    if (!reportSaveDialogAnswer(dialog))
        return false;
    QString fileName = dialog.selectedFiles().value(0);
    if (fileName.isEmpty())
        return false;
    const QString filter = dialog.selectedNameFilter();
    // The extension follows the chosen filter, with png as the default, and is added only when
    // missing: "sales" under JPEG becomes "sales.jpg", while "a.PNG" under PNG is kept.
    const QString ext = filter.contains(QLatin1String("jpg"))   ? QStringLiteral("jpg")
                        : filter.contains(QLatin1String("bmp")) ? QStringLiteral("bmp")
                                                                : QStringLiteral("png");
    if (!fileName.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
        fileName += QLatin1Char('.') + ext;
    if (saveImage(fileName))
        return true;
    // Shown only when writing the file fails.
    messages().information(QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"),
                           QStringLiteral("提示"), this);
    return false;
}

void ChartPage::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(m_part.Caption);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        QPainter painter(p);
        const QRect page = painter.viewport();
        // A fixed 1000 × 700 picture is scaled to fit the page without distortion and drawn at the
        // page's top left.
        const QImage picture = image(QSize(1000, 700));
        const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), fitted), picture);
    });
    preview.exec();
}

} // namespace zq::reports
