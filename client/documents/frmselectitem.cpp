/*
 * Implements the item picker on the common help window. FormCreate sets the query text, filters,
 * columns and category tree, and marks new and modify by the user's rights. FormShow takes the
 * server date. Each scroll of the item list reopens the per-warehouse stock query for the current
 * item up to that date. GetFilter adds the in-use condition and the category restriction set by
 * FilterByTreeNode. OK either stores return-mode results or goes on to the base OK.
 */
#include "client/documents/frmselectitem.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/data/systemfunctionright.h"
#include "client/masterdata/frmhp.h"
#include "client/masterdata/frmitemedit.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

using zq::dataset::ClientDataSet;
using zq::masterdata::gridColumn;

TfrmSelectItem::TfrmSelectItem() : m_stock(std::make_unique<ClientDataSet>(QStringLiteral("cdsStock")))
{
    // The stock data set is connected only when a TData instance exists; it is read-only and uses
    // the pTmp provider.
    if (zq::session::TData *data = zq::session::TData::instance())
        m_stock->setConnection(&data->cn());
    m_stock->setProviderName(QStringLiteral("pTmp"));
    m_stock->setReadOnly(true);
}

TfrmSelectItem::~TfrmSelectItem()
{
    // The stock data set is closed before the unique_ptr releases it.
    m_stock->close();
}

QString TfrmSelectItem::stockQuery()
{
    // qty is the sum of I.Flag*I.SL per warehouse name. CkFrom must supply the alias C used in the
    // join. The two parameters are the item ID, then the last day.
    return QStringLiteral("select C.MC as mc, sum(I.Flag*I.SL) as qty from Inv_Itemlist I inner join ") +
           zq::session::SystemRights().CkFrom +
           QStringLiteral(" on I.CKID=C.ID where I.HPID = ? and I.RQ <= ? group by C.MC order by C.MC");
}

void TfrmSelectItem::FormCreate()
{
    Caption = QStringLiteral("选择货品");
    FTableName = QStringLiteral("HP");
    DataSetName = QStringLiteral("Hp");
    ReferenceKind = QStringLiteral("HP");
    QString select = zq::masterdata::TfrmHp::listSql();
    // chop removes as many characters as " order by H.BH" has, without checking them, so listSql
    // must end with exactly that text; the order is kept apart in OrderText.
    select.chop(QStringLiteral(" order by H.BH").size());
    SelectText = select;
    OrderText = QStringLiteral(" order by H.BH");
    Filters = {{QStringLiteral("Edit1"), QStringLiteral("编  号"), QStringLiteral("%H.BH"), {}},
               {QStringLiteral("Edit2"), QStringLiteral("品  名 "), QStringLiteral("%H.PM"), {}},
               {QStringLiteral("Edit3"), QStringLiteral("助记码"), QStringLiteral("%H.S1"), {}}};
    Checks = {{QStringLiteral("cbMaterial"), QStringLiteral("物料"), QStringLiteral("H.IsMaterial"), false},
              {QStringLiteral("cbProduct"), QStringLiteral("成品"), QStringLiteral("H.IsProduct"), false}};
    FindCaption = QStringLiteral("查找货品");
    ShowAllCaption = QStringLiteral("显示全部货品");
    AddToDocument = true;
    // The line takes the item number; the document window fills the rest from it.
    FTargetFields = QStringLiteral("aBH");
    FSourceFields = QStringLiteral("BH");
    Columns = {gridColumn("BH", "货品编号", 90),   gridColumn("PM", "货品名称", 140),
               gridColumn("GG", "规格", 110),      gridColumn("DW", "单位", 50),
               gridColumn("aHPLBMC", "类别", 100), gridColumn("S1", "助记码", 60),
               gridColumn("JJ", "采购价", 70),     gridColumn("JJJ", "销售价", 70),
               gridColumn("JQJ", "领用价", 70),    gridColumn("aZKCL", "总库存量", 70)};
    DetailCaption = QStringLiteral("库存列表：");
    DetailColumns = {gridColumn("mc", "仓库名称", 160), gridColumn("qty", "数量", 90)};
    FDetailDataSet = m_stock.get();
    TreeProvider = QStringLiteral("pItemType");
    TreeOptions = zq::widgets::TTreeOptions(zq::widgets::TTreeOption::RootNode);
    TreeCaption = QStringLiteral("货品类别");
    TreeWidth = 200;
    // Each call of the factory makes a new item editor.
    EditDialog = [] { return std::make_unique<zq::masterdata::TfrmItemEdit>(); };
    // Adding and changing items is for those who may open the item list.
    const bool itemsAllowed = zq::session::isAdministratorCode(zq::session::sessionInfo().userCode) ||
                              zq::session::SystemRights().AccessibleObjects.contains(QStringLiteral("mnuHp"));
    if (!itemsAllowed) {
        Actions[QStringLiteral("aNew")].tag = 1;
        Actions[QStringLiteral("aModify")].tag = 1;
    }
    TfrmComHelp::FormCreate();
}

void TfrmSelectItem::FormShow()
{
    // The date is taken on every show, before the base FormShow; while it is empty, dsAfterScroll
    // leaves the stock list closed.
    m_serverDate = zq::session::ServerDate();
    TfrmComHelp::FormShow();
}

QStringList TfrmSelectItem::GetFilter(QVariantList &)
{
    // Only items with ZT other than 0 are listed; a restriction with no keys gives 1=0, which
    // returns no rows.
    QStringList where{QStringLiteral("H.ZT <> 0")};
    if (m_restrictCategory)
        where << (m_categories.isEmpty() ? QStringLiteral("1=0")
                                         : QStringLiteral("H.HPLBID in (%1)").arg(m_categories));
    return where;
}

void TfrmSelectItem::FilterByTreeNode(bool all)
{
    // A category lists its own items and those of its direct sub-categories; the root all.
    m_restrictCategory = !all;
    m_categories = all ? QString() : selectedTreeKeys(1);
    // An empty key list turns the restriction off, so the whole list shows instead of none.
    if (!all && m_categories.isEmpty())
        m_restrictCategory = false;
    OpenDataSet();
}

void TfrmSelectItem::dsAfterScroll(ClientDataSet &ds)
{
    // The stock list is closed first, so a previous item's stock is not shown even when the
    // function returns early.
    m_stock->close();
    if (!ds.isActive() || ds.isEmpty() || m_serverDate.isEmpty())
        return;
    m_stock->setCommandText(stockQuery());
    // The parameter order matches the two placeholders in stockQuery: HPID, then RQ.
    m_stock->setParams({ds.fieldByName(QStringLiteral("ID")).asInteger(), m_serverDate});
    m_stock->open();
}

void TfrmSelectItem::btnOkClick()
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    if (FReturnMode) {
        FReturnId = ds->fieldByName(QStringLiteral("ID")).asString();
        FReturnBh = ds->fieldByName(QStringLiteral("BH")).asString();
        FReturnText.clear();
        // Eight fields, each followed by "|"; for example "5|A01|...|3.5|" ends with a bar.
        for (const char *f : {"ID", "BH", "PM", "GG", "DW", "JJ", "JJJ", "JQJ"})
            FReturnText += ds->fieldByName(QLatin1String(f)).asString() + QLatin1Char('|');
        // Return mode closes without the base OK, so no document line is written.
        btnSelectExitClick();
        return;
    }
    if (!Filters.isEmpty())
        Filters.first().text.clear();
    TfrmComHelp::btnOkClick();
}

void TfrmSelectItem::GetSearchModalValue()
{
    TfrmComHelp::GetSearchModalValue();
    // After the base fills the ID and number, the name is added from PM of the current row, if
    // there is one.
    if (const ClientDataSet *ds = dataSet(); ds && ds->isActive() && !ds->isEmpty())
        FSelectedName = ds->fieldByName(QStringLiteral("PM")).asString();
}

} // namespace zq::documents
