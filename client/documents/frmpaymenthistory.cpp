/*
 * Builds a small read-only dialog that lists one of three document histories. definitionOf picks a
 * fixed definition by history kind: title, heading, query, columns and the fields shown with two
 * decimals. The constructor lays out the heading, the grid and a single close button. It then
 * opens the query with the document's ID and number as its two parameters, and finally sets the
 * grid's footer and the window width from the columns. The dialog owns the dataset, and the
 * destructor detaches the grid from it.
 */
#include "client/documents/frmpaymenthistory.h"

#include "client/data/data.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dialogbuttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::documents
{

namespace
{

// One history's fixed settings. The texts are UTF-8 literals and become QString only where they
// are used.
struct HistoryDef {
    const char *title;   // window title
    const char *heading; // %1: the document's number
    const char *sql;
    QList<zq::widgets::GridColumn> columns; // the first takes "合计", the last is summed
    QStringList amounts;                    // fields shown with two decimals
};

// Returns the definition for a kind. The three are function statics, built on the first call and
// kept for the program's life, so a caller may hold the reference. Payments, and any value the
// switch does not name, end at the payments definition.
const HistoryDef &definitionOf(DocumentHistory history)
{
    using zq::masterdata::gridColumn;
    // FKJE <> 0 leaves out settlement lines that put nothing toward this document.
    static const HistoryDef payments = {
        "付款过程",
        "采购入库单 %1 的付款记录",
        "select Z.DJBH, Z.RQ, Z.JE as ZJE, D.FKJE as BCJE from CGFK D inner join CGFKZB Z on D.ZBID = Z.ID"
        " where D.DDID = ? and D.SRCBillNo = ? and D.FKJE <> 0 order by Z.DJBH",
        {gridColumn("DJBH", "付款单号", 120), gridColumn("RQ", "日期", 90),
         gridColumn("ZJE", "付款单金额", 110), gridColumn("BCJE", "本次付款", 110)},
        {QStringLiteral("ZJE"), QStringLiteral("BCJE")}};
    static const HistoryDef receipts = {
        "收款过程",
        "销售出库单 %1 的收款记录",
        "select Z.DJBH, Z.RQ, Z.JE as ZJE, D.FKJE as BCJE from XSSK D inner join XSSKZB Z on D.ZBID = Z.ID"
        " where D.DDID = ? and D.SRCBillNo = ? and D.FKJE <> 0 order by Z.DJBH",
        {gridColumn("DJBH", "收款单号", 120), gridColumn("RQ", "日期", 90),
         gridColumn("ZJE", "收款单金额", 110), gridColumn("BCJE", "本次收款", 110)},
        {QStringLiteral("ZJE"), QStringLiteral("BCJE")}};
    // Deliveries store no amount: JE is computed per line as SL × DJ × (1 + NSL / 100), so 10 × 5
    // at rate 13 gives 56.5. The two parameters are alternatives joined by "or", whereas the
    // settlements need both.
    static const HistoryDef deliveries = {
        "提货过程",
        "销售订单 %1 的提货记录",
        "select Z.DJBH, Z.RQ, H.BH as aBH, H.PM as aPM, H.DW as aDW, D.SL, D.DJ, D.NSL,"
        " D.SL * D.DJ * (1 + D.NSL / 100) as JE from (XSKD D inner join XSKDZB Z on D.ZBID = Z.ID)"
        " left join HP H on D.HPID = H.ID where D.DDID = ? or D.SRCNO = ? order by Z.DJBH, D.HH",
        {gridColumn("DJBH", "出库单号", 120), gridColumn("RQ", "日期", 84), gridColumn("aBH", "货品编号", 80),
         gridColumn("aPM", "货品名称", 110), gridColumn("aDW", "单位", 40), gridColumn("SL", "数量", 60),
         gridColumn("DJ", "单价", 64), gridColumn("NSL", "税率%", 48), gridColumn("JE", "金额", 96)},
        {QStringLiteral("DJ"), QStringLiteral("JE")}};
    switch (history) {
    case DocumentHistory::Receipts:
        return receipts;
    case DocumentHistory::Deliveries:
        return deliveries;
    case DocumentHistory::Payments:
        break;
    }
    return payments;
}

} // namespace

QString TfrmPaymentHistory::historySql(DocumentHistory history)
{
    return QString::fromUtf8(definitionOf(history).sql);
}

// Delegates to the general constructor with the payments history.
TfrmPaymentHistory::TfrmPaymentHistory(qint64 receiptId, const QString &receiptNo, QWidget *parent)
    : TfrmPaymentHistory(DocumentHistory::Payments, receiptId, receiptNo, parent)
{
}

TfrmPaymentHistory::TfrmPaymentHistory(DocumentHistory history, qint64 documentId, const QString &documentNo,
                                       QWidget *parent)
    : QDialog(parent), m_data(std::make_unique<zq::dataset::ClientDataSet>(QStringLiteral("cdsHistory")))
{
    const HistoryDef &def = definitionOf(history);
    setObjectName(QStringLiteral("frmPaymentHistory"));
    // The title and heading both come from the chosen definition; the heading's %1 takes the
    // document number.
    setWindowTitle(QString::fromUtf8(def.title));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QString::fromUtf8(def.heading).arg(documentNo), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(title);

    m_grid = new zq::widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    layout->addWidget(m_grid, 1);

    const zq::widgets::DialogButtons buttons =
        zq::widgets::makeDialogButtons(this, QStringLiteral("关闭(&X)"), QStringLiteral("btnClose"));
    // Only the first button is used, labelled 关闭, and it accepts the dialog.
    buttons.cancel->hide();
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);

    // The connection is set only when a session instance exists.
    if (zq::session::TData *data = zq::session::TData::instance())
        m_data->setConnection(&data->cn());
    m_data->setProviderName(QStringLiteral("pTmp"));
    m_data->setPacketRecords(-1);
    m_data->setReadOnly(true);
    m_data->setCommandText(historySql(history));
    // The order matches the two ? in every query: the document ID first, then the number.
    m_data->setParams({documentId, documentNo});
    // The open and the display formats run as one action named by the window title. The lambda
    // captures def by reference, which is sound because def refers to a static.
    zq::widgets::runAction(
        this,
        [this, &def] {
            m_data->open();
            // The formats are applied after open, once the named fields exist. Each field in
            // amounts must be in the query's result, e.g. ZJE and BCJE for payments.
            for (const QString &amount : def.amounts)
                m_data->fieldByName(amount).setDisplayFormat(QStringLiteral("#,0.00"));
        },
        windowTitle());

    using zq::widgets::FooterKind;
    // This is a copy of the static columns, so the footer settings below leave the shared
    // definition unchanged. The sum lands on the last column, BCJE for settlements and JE for
    // deliveries.
    QList<zq::widgets::GridColumn> columns = def.columns;
    columns.first().footer = FooterKind::Text;
    columns.first().footerText = QStringLiteral("合计");
    columns.last().footer = FooterKind::Sum;
    m_grid->setDataSet(m_data.get());
    m_grid->setColumns(columns);
    m_grid->setFooterVisible(true);
    // The width is the sum of the column widths plus 40, with a floor of 520. Payments give 40 +
    // 430 = 470, so 520 is used; deliveries give 40 + 702 = 742.
    int width = 40;
    for (const auto &c : columns)
        width += c.width;
    resize(qMax(520, width), 300);
}

TfrmPaymentHistory::~TfrmPaymentHistory()
{
    // The grid must stop pointing at the dataset first. m_data is destroyed right after this body,
    // while the grid, a child widget, is deleted only later by the QDialog destructor.
    m_grid->setDataSet(nullptr);
}

} // namespace zq::documents
