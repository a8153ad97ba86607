#include "client/documents/frmcgdd.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

#include <QGridLayout>
#include <QLabel>

using zq::dataset::ClientDataSet;

namespace zq::documents
{

namespace
{

// Received quantity of an order line: the receipt lines naming the order and the line.
const char *const kReceived =
    "Nz((select sum(S.SL) from CGSH S where S.SRCNO = D.DJBH and S.SRCSEQ = D.HH), 0)";

} // namespace

TfrmCgdd::TfrmCgdd(QWidget *parent) : TfrmPurchaseDj(QStringLiteral("CGDD"), "frmCgdd", parent)
{
    using zq::masterdata::checkField;
    using zq::masterdata::editField;
    strZbToMxFields = QStringLiteral("ID,ZBID;RQ,RQ;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AGYSMC;YWY");
    HeaderColumns = 4;
    HeaderFields = supplierFields();
    HeaderFields << salesmanField() << editField("JHRQ", "交货日期", zq::masterdata::EditorKind::Date)
                 << editField("JHDD", "交货地点") << editField("BZ", "备    注")
                 << checkField("ZT", "中止执行");
    strLinesSelect =
        QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG, %1 as aSHSL,"
                       " D.SL - %1 as aMSSL from CGDD D left join HP H on D.HPID=H.ID")
            .arg(QLatin1String(kReceived));
    Columns = itemColumns();
    for (const auto &[field, title] : {std::pair{"aSHSL", "收货数量"}, std::pair{"aMSSL", "未收货数量"}}) {
        zq::widgets::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.width = 64;
        c.readOnly = true;
        Columns << c;
    }
}

void TfrmCgdd::CreateHeaderControls(QWidget *panel3, QGridLayout *layout)
{
    TfrmPurchaseDj::CreateHeaderControls(panel3, layout);
    m_progressLabel = new QLabel(panel3);
    m_progressLabel->setObjectName(QStringLiteral("lblProgress"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_progressLabel->hide();
    layout->addWidget(m_progressLabel, layout->rowCount(), 0, 1, 2);
}

void TfrmCgdd::ZbOnNewRecord(ClientDataSet &ds)
{
    TfrmPurchaseDj::ZbOnNewRecord(ds);
    setMasterValue(QStringLiteral("JHRQ"), ds.fieldByName(QStringLiteral("RQ")).value());
    setMasterValue(QStringLiteral("YWY"), QString());
}

void TfrmCgdd::IniRecord()
{
    TfrmPurchaseDj::IniRecord();
    m_progress = Progress::None;
    ClientDataSet *master = zb();
    ClientDataSet *lines = mx();
    if (master && master->isActive() && !master->isEmpty() &&
        master->state() != ClientDataSet::State::Insert) {
        if (master->fieldByName(QStringLiteral("ZT")).asBoolean()) {
            m_progress = Progress::Stopped;
        } else if (lines && lines->isActive() && !lines->isEmpty()) {
            bool complete = true;
            for (int row = 0; row < lines->recordCount() && complete; ++row)
                complete =
                    lines->valueAt(row, lines->fieldByName(QStringLiteral("SL")).index()).toDouble() <=
                    lines->valueAt(row, lines->fieldByName(QStringLiteral("aSHSL")).index()).toDouble();
            if (complete)
                m_progress = Progress::Completed;
        }
    }
    showProgress();
}

void TfrmCgdd::showProgress()
{
    if (!m_progressLabel)
        return;
    const bool stopped = m_progress == Progress::Stopped;
    const QString colour = stopped ? QStringLiteral("#d00000") : QStringLiteral("#008000");
    m_progressLabel->setText(stopped ? QStringLiteral("中止执行") : QStringLiteral("执行完毕"));
    m_progressLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 2px solid %1; font-weight: bold; padding: 2px 8px; }")
            .arg(colour));
    m_progressLabel->setVisible(m_progress != Progress::None);
}

void TfrmCgdd::aReferExecute()
{
    referSourceLines(QStringLiteral("SC_CGJHZB"), QStringLiteral("SC_CGJH"), QStringLiteral("CGDD"));
}

} // namespace zq::documents
