#include "client/documents/frmpaymenthistory.h"

#include "client/data/data.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dialogbuttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::documents
{

QString TfrmPaymentHistory::historySql()
{
    return QStringLiteral("select Z.DJBH, Z.RQ, Z.JE as ZJE, D.FKJE as BCJE from CGFK D inner join CGFKZB Z"
                          " on D.ZBID = Z.ID where D.DDID = ? and D.SRCBillNo = ? and D.FKJE <> 0"
                          " order by Z.DJBH");
}

TfrmPaymentHistory::TfrmPaymentHistory(qint64 receiptId, const QString &receiptNo, QWidget *parent)
    : QDialog(parent), m_data(std::make_unique<zq::dataset::ClientDataSet>(QStringLiteral("cdsPayments")))
{
    setObjectName(QStringLiteral("frmPaymentHistory"));
    setWindowTitle(QStringLiteral("付款过程"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("采购入库单 %1 的付款记录").arg(receiptNo), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(title);

    m_grid = new zq::widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    layout->addWidget(m_grid, 1);

    const zq::widgets::DialogButtons buttons =
        zq::widgets::makeDialogButtons(this, QStringLiteral("关闭(&X)"), QStringLiteral("btnClose"));
    buttons.cancel->hide();
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);

    if (zq::session::TData *data = zq::session::TData::instance())
        m_data->setConnection(&data->cn());
    m_data->setProviderName(QStringLiteral("pTmp"));
    m_data->setPacketRecords(-1);
    m_data->setReadOnly(true);
    m_data->setCommandText(historySql());
    m_data->setParams({receiptId, receiptNo});
    zq::widgets::runAction(
        this,
        [this] {
            m_data->open();
            for (const char *amount : {"ZJE", "BCJE"})
                m_data->fieldByName(QLatin1String(amount)).setDisplayFormat(QStringLiteral("#,0.00"));
        },
        windowTitle());

    using zq::masterdata::gridColumn;
    using zq::widgets::FooterKind;
    QList<zq::widgets::GridColumn> columns = {
        gridColumn("DJBH", "付款单号", 120), gridColumn("RQ", "日期", 90),
        gridColumn("ZJE", "付款单金额", 110), gridColumn("BCJE", "本次付款", 110)};
    columns.first().footer = FooterKind::Text;
    columns.first().footerText = QStringLiteral("合计");
    columns.last().footer = FooterKind::Sum;
    m_grid->setDataSet(m_data.get());
    m_grid->setColumns(columns);
    resize(520, 300);
}

TfrmPaymentHistory::~TfrmPaymentHistory()
{
    m_grid->setDataSet(nullptr);
}

} // namespace zq::documents
