/*
 * Implements the dialog that copies lines of earlier documents into a target line set.
 * TReferBaseFrm holds the filters and two read-only scratch sets: OpenData lists the audited
 * source documents that are not fully taken over, then the open lines of all of them. m_marked
 * holds the chosen document numbers and drives the calculated XZ mark column of both sets.
 * CopyLines appends every line of a marked document to FTargetDataSet and tags it with SRCNO and
 * SRCSEQ, which the two queries subtract as already taken. ReferBaseView builds the filter header
 * and two grids over the part, runs FormShow on first show, writes the filters back on refresh,
 * and copies on OK.
 */
#include "client/documents/referbasefrm.h"

#include "client/data/data.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/multiselectfrm.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace zq::documents
{

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::dataset::FieldKind;

namespace
{

} // namespace

// Parses a selector's ID text such as "(3, 7,x)" into 3 and 7, dropping parts that are not
// numbers. Blank names or the constructor's default names give an empty list, and the callers add
// no filter for an empty list.
QList<qint64> TReferBaseFrm::selectedIds(const QString &ids, const QString &names)
{
    QList<qint64> out;
    if (names.trimmed().isEmpty() || names.trimmed() == QStringLiteral("所有"))
        return out;
    QString inner = ids.trimmed();
    if (inner.startsWith(QLatin1Char('(')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(')')))
        inner.chop(1);
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            out << id;
    }
    return out;
}

namespace
{

// "col in (?,?)" for the IDs, adding them to the parameters.
QString inList(const QString &column, const QList<qint64> &ids, QVariantList &params)
{
    // One placeholder per ID, with the IDs appended to params in the same order; [4, 9] gives "col
    // in (?,?)" and adds 4, 9. Both callers pass only a non-empty list.
    QStringList marks;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    return column + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::unique_ptr<ClientDataSet> scratch(const QString &name)
{
    auto ds = std::make_unique<ClientDataSet>(name);
    if (zq::session::TData *data = zq::session::TData::instance())
        ds->setConnection(&data->cn());
    ds->setProviderName(QStringLiteral("pTmp"));
    ds->setReadOnly(true);
    // XZ is a calculated text field, so it exists in both sets whatever their queries return and
    // is filled by the onCalcFields handlers set in the constructor.
    ds->addField(QStringLiteral("XZ"), zq::FieldType::Text, 2, FieldKind::Calculated);
    return ds;
}

} // namespace

TReferBaseFrm::TReferBaseFrm()
    : m_documents(scratch(QStringLiteral("cdsZb"))), m_lines(scratch(QStringLiteral("cdsMx")))
{
    // The default date range is yesterday to today.
    dateTo = QDate::currentDate();
    dateFrom = dateTo.addDays(-1);
    partnerNames = QStringLiteral("所有");
    warehouseNames = QStringLiteral("所有");
    // Documents are matched on DJBH and lines on aDJBH, the alias LineQuery gives the document
    // number, so marking a document marks every one of its lines.
    m_documents->events().onCalcFields = [this](ClientDataSet &ds) {
        ds.fieldByName(QStringLiteral("XZ"))
            .setValue(m_marked.contains(ds.fieldByName(QStringLiteral("DJBH")).asString())
                          ? QStringLiteral("√")
                          : QString());
    };
    m_lines->events().onCalcFields = [this](ClientDataSet &ds) {
        ds.fieldByName(QStringLiteral("XZ"))
            .setValue(m_marked.contains(ds.fieldByName(QStringLiteral("aDJBH")).asString())
                          ? QStringLiteral("√")
                          : QString());
    };
}

TReferBaseFrm::~TReferBaseFrm() = default;

QString TReferBaseFrm::captionOfSource(const QString &table)
{
    // Keyed by upper-case table name; an unknown table gives an empty caption.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("SC_CGJHZB"), QStringLiteral("引用采购计划")},
        {QStringLiteral("XSDDZB"), QStringLiteral("引用销售订单")},
        {QStringLiteral("SC_SCJHZB"), QStringLiteral("引用生产计划")},
        {QStringLiteral("SC_PRODUCEORDERZB"), QStringLiteral("引用生产单")},
        {QStringLiteral("CGSHZB"), QStringLiteral("引用采购入库单")},
        {QStringLiteral("XSKDZB"), QStringLiteral("引用销售出库单")},
        {QStringLiteral("LLZB"), QStringLiteral("引用领料单")},
        {QStringLiteral("SC_WLXQJHZB"), QStringLiteral("引用物料需求计划")},
        {QStringLiteral("CGDDZB"), QStringLiteral("引用采购订单")},
    };
    return captions.value(table.toUpper());
}

void TReferBaseFrm::setSides(const QString &sourceMaster, const QString &sourceLines,
                             const QString &targetLines, bool customers)
{
    FSourceMasterTable = sourceMaster;
    FSourceLineTable = sourceLines;
    FTargetLineTable = targetLines;
    PartnerField = customers ? QStringLiteral("KHID") : QStringLiteral("GYSID");
    PartnerKind = customers ? QStringLiteral("CUST") : QStringLiteral("GYS");
    PartnerLabel = customers ? QStringLiteral("客    户") : QStringLiteral("供应商");
}

void TReferBaseFrm::presetPartner(qint64 id, const QString &name)
{
    // A non-positive ID keeps the default of all partners; otherwise the ID is written in the
    // bracketed form selectedIds parses, so 42 becomes "(42)".
    if (id <= 0)
        return;
    partnerIds = QStringLiteral("(%1)").arg(id);
    partnerNames = name;
}

void TReferBaseFrm::FormShow()
{
    // Each of the three table names must be set; ReferBaseView::showEvent runs this inside
    // runAction and rejects the dialog if it does not complete.
    const std::pair<const QString *, const char *> required[] = {{&FSourceMasterTable, "源单主表"},
                                                                 {&FSourceLineTable, "源单明细表"},
                                                                 {&FTargetLineTable, "目标明细表"}};
    for (const auto &[value, name] : required) {
        if (value->trimmed().isEmpty()) {
            zq::widgets::messages().warning(QString::fromUtf8(name) + QStringLiteral("没有设置！"));
            zq::dataset::abortSilently();
        }
    }
    // A caption set by the subclass is kept; only an empty one is taken from the source master
    // table.
    if (Caption.isEmpty())
        Caption = captionOfSource(FSourceMasterTable);
    OpenData();
}

// The handler column is aliased JSR for the grid. S totals each document's line quantities and T
// totals the target lines per SRCNO, so an order with 10 ordered and 4 copied stays listed, while
// one with 10 copied drops out.
QString TReferBaseFrm::SourceQuery(QVariantList &params) const
{
    // A document is offered while its lines hold more than its taken-over lines.
    QString sql = QStringLiteral("select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.%1 as JSR from (%2 Z inner join "
                                 "(select ZBID, sum(SL) as SL from %3 group by ZBID) S on S.ZBID=Z.ID) "
                                 "left join (select SRCNO, sum(SL) as SL from %4 group by SRCNO) T "
                                 "on T.SRCNO=Z.DJBH where Z.uFlag = ? and Z.RQ between ? and ? "
                                 "and S.SL > iif(isnull(T.SL),0,T.SL)")
                      .arg(HandlerField, FSourceMasterTable, FSourceLineTable, FTargetLineTable);
    // The parameters follow the placeholders in order: audit flag, from date and to date, then the
    // partner IDs and the warehouse IDs, in the order their clauses are appended.
    params << zq::session::SystemRights().fAuditNum << dateFrom.toString(QStringLiteral("yyyy-MM-dd"))
           << dateTo.toString(QStringLiteral("yyyy-MM-dd"));
    const QList<qint64> partners = selectedIds(partnerIds, partnerNames);
    if (!PartnerField.isEmpty() && !partners.isEmpty())
        sql += QStringLiteral(" and ") + inList(QStringLiteral("Z.") + PartnerField, partners, params);
    const QList<qint64> warehouses = selectedIds(warehouseIds, warehouseNames);
    if (UseWarehouse && !warehouses.isEmpty())
        sql += QStringLiteral(" and ") + inList(QStringLiteral("Z.CKID"), warehouses, params);
    return sql + QStringLiteral(" order by Z.RQ, Z.DJBH");
}

QString TReferBaseFrm::LineQuery(const QString &documentIds, QVariantList &) const
{
    // Each line carries its item data and, as aYYSL, the quantity already taken by target lines
    // with the same SRCNO and SRCSEQ; a line of 5 with 3 taken is listed, one with 5 taken is not.
    // It adds no parameters.
    return QStringLiteral("select D.ZBID, D.HH, Z.DJBH as aDJBH, H.BH as aBH, H.PM as aPM, H.GG as aGG, "
                          "H.DW as aDW, D.DJ, iif(isnull(T.SL),0,T.SL) as aYYSL, D.SL "
                          "from ((%1 D inner join %2 Z on D.ZBID=Z.ID) left join HP H on D.HPID=H.ID) "
                          "left join (select SRCNO, SRCSEQ, sum(SL) as SL from %3 group by SRCNO, SRCSEQ) T "
                          "on (T.SRCNO=Z.DJBH and T.SRCSEQ=D.HH) "
                          "where D.ZBID in (%4) and (T.SL is null or D.SL > T.SL) "
                          "order by Z.RQ, Z.DJBH, D.HH")
        .arg(FSourceLineTable, FSourceMasterTable, FTargetLineTable, documentIds);
}

void TReferBaseFrm::OpenData()
{
    zq::widgets::CursorGuard hourglass;
    // Marks are cleared on every reload, so a refresh drops all selections.
    m_marked.clear();
    QVariantList params;
    const QString sql = SourceQuery(params);
    m_documents->close();
    m_documents->setCommandText(sql);
    m_documents->setParams(params);
    m_documents->open();
    QStringList ids;
    // All listed document IDs go into one line query, so the lines set holds the lines of every
    // listed document, and showLinesOfCurrent only moves within it.
    for (int row = 0; row < m_documents->recordCount(); ++row)
        ids << QString::number(
            m_documents->valueAt(row, m_documents->fieldByName(QStringLiteral("ID")).index()).toLongLong());
    // No document: the lines of a number nobody has.
    QVariantList lineParams;
    const QString lineSql =
        LineQuery(ids.isEmpty() ? QStringLiteral("0000") : ids.join(QLatin1Char(',')), lineParams);
    // An empty line query is reported and aborted before the lines set is touched.
    if (lineSql.trimmed().isEmpty()) {
        zq::widgets::messages().warning(QStringLiteral("明细表的SQL语句没有设置！"));
        zq::dataset::abortSilently();
    }
    m_lines->close();
    m_lines->setCommandText(lineSql);
    m_lines->setParams(lineParams);
    m_lines->open();
    m_documents->first();
}

void TReferBaseFrm::MarkDocument(const QString &billNo, bool marked)
{
    if (marked)
        m_marked.insert(billNo);
    else
        m_marked.remove(billNo);
    // Both sets are recalculated so the marks in both grids follow m_marked at once.
    m_documents->recalculate();
    m_lines->recalculate();
}

void TReferBaseFrm::showLinesOfCurrent()
{
    if (!m_documents->isActive() || m_documents->isEmpty() || !m_lines->isActive())
        return;
    // Lines are ordered by date, number and line number, so locate lands on the first line of the
    // current document with the rest following it.
    m_lines->locate(QStringLiteral("aDJBH"), m_documents->fieldByName(QStringLiteral("DJBH")).value());
}

void TReferBaseFrm::CopyLines()
{
    // Without a target set or with closed lines nothing is copied.
    if (!FTargetDataSet || !m_lines->isActive())
        return;
    zq::widgets::CursorGuard hourglass;
    // Every line is visited and those of unmarked documents are skipped; afterwards the target
    // leaves edit mode and the lines set is closed, so a second copy needs OpenData first.
    for (m_lines->first(); !m_lines->eof(); m_lines->next()) {
        if (!m_marked.contains(m_lines->fieldByName(QStringLiteral("aDJBH")).asString()))
            continue;
        CopyLine(*m_lines);
    }
    FTargetDataSet->checkBrowseMode();
    m_lines->close();
}

void TReferBaseFrm::CopyLine(ClientDataSet &line)
{
    ClientDataSet &target = *FTargetDataSet;
    const double quantity = line.fieldByName(QStringLiteral("SL")).asFloat();
    bool exploded = false;
    // In wlxq mode the line is replaced by the components of its item's audited bill of materials.
    // Each component gets its own number, its JJ as price, and its quantity times the line's, so 2
    // per unit on a line of 5 gives 10. An item without such rows is copied as it is.
    if (FMode.compare(QStringLiteral("wlxq"), Qt::CaseInsensitive) == 0) {
        // Each component of the item's audited bill of materials, for the quantity wanted.
        ClientDataSet &bom = zq::session::TData::instance()->acquireTempDataSet();
        bom.close();
        bom.setCommandText(
            QStringLiteral("select H.BH, H.JJ, B.SL from (SC_BOM B inner join SC_BOMZB Z on B.ZBID=Z.ID) "
                           "inner join HP H on B.HPID=H.ID where Z.uFlag = ? and Z.HPID = "
                           "(select ID from HP where BH = ?) order by Z.ID, B.HH"));
        bom.setParams(
            {zq::session::SystemRights().fAuditNum, line.fieldByName(QStringLiteral("aBH")).asString()});
        // The temp set is closed before rethrowing, so a failed open or append does not leave it
        // open.
        try {
            bom.open();
            for (bom.first(); !bom.eof(); bom.next()) {
                // checkBrowseMode posts the row being edited before each new append.
                target.checkBrowseMode();
                target.append();
                target.fieldByName(QStringLiteral("aBH"))
                    .setAsString(bom.fieldByName(QStringLiteral("BH")).asString());
                target.fieldByName(QStringLiteral("DJ"))
                    .setValue(bom.fieldByName(QStringLiteral("JJ")).asFloat());
                target.fieldByName(QStringLiteral("SL"))
                    .setValue(bom.fieldByName(QStringLiteral("SL")).asFloat() * quantity);
                exploded = true;
            }
        } catch (...) {
            bom.close();
            throw;
        }
        bom.close();
    }
    if (!exploded) {
        target.checkBrowseMode();
        target.append();
        target.fieldByName(QStringLiteral("aBH"))
            .setAsString(line.fieldByName(QStringLiteral("aBH")).asString());
        target.fieldByName(QStringLiteral("SL")).setValue(quantity);
        target.fieldByName(QStringLiteral("DJ")).setValue(line.fieldByName(QStringLiteral("DJ")).asFloat());
    }
    // These go on the target's current row, the last one appended; for an exploded bill of
    // materials that is the last component.
    target.fieldByName(QStringLiteral("SRCNO"))
        .setAsString(line.fieldByName(QStringLiteral("aDJBH")).asString());
    target.fieldByName(QStringLiteral("SRCSEQ")).setValue(line.fieldByName(QStringLiteral("HH")).asInteger());
}

// ---- the view ----

namespace
{
using zq::masterdata::gridColumn;

// The "选中" column: its mark centred.
zq::widgets::GridColumn markColumn()
{
    zq::widgets::GridColumn c = gridColumn("XZ", "选中", 40);
    c.alignment = Qt::AlignCenter;
    return c;
}
} // namespace

ReferBaseView::ReferBaseView(TReferBaseFrm &part, QWidget *parent) : QDialog(parent), m_part(part)
{
    using namespace zq::widgets;
    setObjectName(QStringLiteral("ReferBaseFrm"));
    // A caption still empty here falls back to the source table's caption; showEvent sets the
    // title again after FormShow.
    setWindowTitle(m_part.Caption.isEmpty() ? TReferBaseFrm::captionOfSource(m_part.FSourceMasterTable)
                                            : m_part.Caption);

    // ---- header ----
    auto *header = new QHBoxLayout;
    header->setSpacing(look::kSpacing);
    header->addWidget(new QLabel(QStringLiteral("开单日期"), this));
    m_dateFrom = new QDateEdit(m_part.dateFrom, this);
    m_dateFrom->setObjectName(QStringLiteral("dtpRqa"));
    m_dateTo = new QDateEdit(m_part.dateTo, this);
    m_dateTo->setObjectName(QStringLiteral("dtpRqb"));
    for (QDateEdit *d : {m_dateFrom, m_dateTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(120);
    }
    header->addWidget(m_dateFrom);
    header->addWidget(new QLabel(QStringLiteral("至"), this));
    header->addWidget(m_dateTo);
    // Each selector shows the names as its text and keeps the ID list in its tooltip; readFilters
    // reads both back from there. The button opens the multi-select picker on that edit inside
    // runAction.
    auto selector = [this, header](const QString &label, const QString &objectName, const QString &ids,
                                   const QString &names) {
        header->addSpacing(look::kSpacing);
        header->addWidget(new QLabel(label, this));
        auto *edit = new DbButtonEdit(this);
        edit->setObjectName(objectName);
        edit->setText(names);
        edit->setToolTip(ids);
        edit->setMinimumWidth(160);
        connect(edit, &DbButtonEdit::buttonClicked, this, [this, edit] {
            runAction(this, [this, edit] { zq::masterdata::TMultiSelectFrm::selectInto(*edit, this); });
        });
        header->addWidget(edit);
        return edit;
    };
    // A part without PartnerField gets no partner selector, and readFilters only reads a selector
    // that was created here.
    if (!m_part.PartnerField.isEmpty())
        m_partner = selector(m_part.PartnerLabel,
                             m_part.PartnerKind.compare(QStringLiteral("CUST"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("RzButtonEdit_KH")
                                 : QStringLiteral("RzButtonEdit_GYS"),
                             m_part.partnerIds, m_part.partnerNames);
    if (m_part.UseWarehouse)
        m_warehouse = selector(QStringLiteral("仓库"), QStringLiteral("RzButtonEdit_Stock"),
                               m_part.warehouseIds, m_part.warehouseNames);
    header->addStretch(1);
    QPushButton *reload =
        actionButton(this, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), [this] { refresh(); });
    reload->setIcon(icon(StandardAction::Refresh));
    QPushButton *ok =
        actionButton(this, QStringLiteral("btnOk"), QStringLiteral("确定"), [this] { confirm(); });
    ok->setIcon(icon(StandardAction::Ok));
    ok->setDefault(true);
    QPushButton *cancel =
        actionButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"), [this] { reject(); });
    cancel->setIcon(icon(StandardAction::Cancel));
    header->addWidget(reload);
    header->addWidget(ok);
    header->addWidget(cancel);

    // ---- the two grids ----
    m_documentGrid = new DataGrid(this);
    m_documentGrid->setObjectName(QStringLiteral("DBGridZb"));
    m_documentGrid->setReadOnly(true);
    m_documentGrid->setRowSelect(true);
    m_documentGrid->setDataSet(&m_part.documents());
    m_documentGrid->setColumns({markColumn(), gridColumn("DJBH", "单号", 120), gridColumn("RQ", "日期", 90),
                                gridColumn("JE", "金额", 90), gridColumn("JSR", "经手人", 70)});
    // A click in the mark column toggles that document; a click in any other column only shows its
    // lines.
    connect(m_documentGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            toggleDocument(index.row());
        else
            m_part.showLinesOfCurrent();
    });
    // Each scroll of the documents set, by keyboard as well, relocates the lines.
    connect(&m_part.documents(), &ClientDataSet::scrolled, this, [this] { m_part.showLinesOfCurrent(); });
    m_lineGrid = new DataGrid(this);
    m_lineGrid->setObjectName(QStringLiteral("DBGridMx"));
    m_lineGrid->setReadOnly(true);
    m_lineGrid->setRowSelect(true);
    m_lineGrid->setDataSet(&m_part.lines());
    m_lineGrid->setColumns({markColumn(), gridColumn("aBH", "产品编号", 90),
                            gridColumn("aPM", "产品名称", 130), gridColumn("aGG", "规格", 90),
                            gridColumn("aDW", "单位", 50), gridColumn("DJ", "单价", 70),
                            gridColumn("aYYSL", "已引用数量", 80), gridColumn("SL", "数量", 70)});
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_documentGrid);
    split->addWidget(m_lineGrid);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({430, 660});

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(look::kWindowMargin, look::kWindowMargin, look::kWindowMargin,
                            look::kWindowMargin);
    top->setSpacing(look::kSpacing);
    top->addLayout(header);
    top->addWidget(split, 1);
    resize(1140, 540);
}

ReferBaseView::~ReferBaseView()
{
    // The data sets belong to the part, so the grids drop their references to them here.
    m_documentGrid->setDataSet(nullptr);
    m_lineGrid->setDataSet(nullptr);
}

void ReferBaseView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only; a failed run queues the reject so that it happens
    // after the show has finished.
    if (m_shown)
        return;
    m_shown = true;
    bool ok = false;
    zq::widgets::runAction(this, [this, &ok] {
        m_part.FormShow();
        ok = true;
    });
    // Set after FormShow, which can fill Caption from the source table.
    setWindowTitle(m_part.Caption);
    if (!ok)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void ReferBaseView::readFilters()
{
    m_part.dateFrom = m_dateFrom->date();
    m_part.dateTo = m_dateTo->date();
    if (m_partner) {
        // The tooltip holds the selected IDs and the text holds the names, as the selector was
        // built.
        m_part.partnerIds = m_partner->toolTip();
        m_part.partnerNames = m_partner->text();
    }
    if (m_warehouse) {
        m_part.warehouseIds = m_warehouse->toolTip();
        m_part.warehouseNames = m_warehouse->text();
    }
}

void ReferBaseView::refresh()
{
    readFilters();
    m_part.OpenData();
}

void ReferBaseView::toggleDocument(int row)
{
    ClientDataSet &docs = m_part.documents();
    // A row outside the documents set, such as -1 from an empty grid, is ignored.
    if (row < 0 || row >= docs.recordCount())
        return;
    docs.setCurrentRow(row);
    const QString billNo = docs.fieldByName(QStringLiteral("DJBH")).asString();
    m_part.MarkDocument(billNo, !m_part.isMarked(billNo));
    m_part.showLinesOfCurrent();
}

void ReferBaseView::confirm()
{
    // Lines are copied before accept; an exception in CopyLines leaves the dialog open.
    m_part.CopyLines();
    accept();
}

} // namespace zq::documents
