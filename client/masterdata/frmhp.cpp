#include "client/masterdata/frmhp.h"

#include "client/data/data.h"
#include "client/masterdata/frmitemedit.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/stdbtree.h"

#include <QTreeWidgetItem>

namespace zq::masterdata
{

TfrmHp::TfrmHp() = default;
TfrmHp::~TfrmHp() = default;

QString TfrmHp::listSql(const QList<int> &categories, bool restrict)
{
    // The total stock per item as a subquery on the (HPID, CKID) key: it reads the stock rows of
    // the items sent, rather than summing the whole stock table before the first row can go.
    QString sql =
        QStringLiteral("select H.*, H.ID as Tmp, (select sum(K.JCS) from HPKC K where K.HPID=H.ID) as aZKCL, "
                       "iif(H.ZT,'是','否') as aZT, "
                       "iif(H.HPSXID=1,'库存商品',iif(H.HPSXID=2,'服务/劳务',iif(H.HPSXID=3,'其它收入',"
                       "iif(H.HPSXID=4,'其它支出',iif(H.HPSXID=5,'折扣',Null))))) as aHPSX, "
                       "T.TypeName as aHPLBMC, iif(H.XZBZ,'是','否') as aXZBZ "
                       "from HP H left join Pub_ItemType T on T.ItemType=H.HPLBID");
    if (restrict) {
        QStringList codes;
        for (int c : categories)
            codes << QString::number(c); // integers from the tree's rows, never typed text
        sql += codes.isEmpty() ? QStringLiteral(" where 1=0")
                               : QStringLiteral(" where H.HPLBID in (%1)").arg(codes.join(QLatin1Char(',')));
    }
    return sql + QStringLiteral(" order by H.BH");
}

void TfrmHp::FormCreate()
{
    Caption = QStringLiteral("货品资料");
    FTableName = QStringLiteral("HP");
    DataSetName = QStringLiteral("Hp");
    ReferenceKind = QStringLiteral("HP");
    Columns = {gridColumn("BH", "货品编号", 90),
               gridColumn("PM", "货品名称", 140),
               gridColumn("GG", "货品规格", 130),
               gridColumn("DW", "计量单位", 60),
               gridColumn("aHPLBMC", "类别", 90),
               gridColumn("S1", "助记码", 60),
               gridColumn("JJ", "采购价", 70),
               gridColumn("JJJ", "销售价", 70),
               gridColumn("JQJ", "零售价", 70),
               gridColumn("SX", "库存下限", 70),
               gridColumn("XX", "库存上限", 70),
               gridColumn("ZT", "使用中", 50),
               gridColumn("HPSXID", "货品属性", 70, false),
               gridColumn("aZKCL", "总库存量", 70, false)};
    CommandText = listSql();
    UseTree = true;
    EditDialog = [] { return std::make_unique<TfrmItemEdit>(); };
    TfrmComJbzl::FormCreate();
}

void TfrmHp::SetTreeParam()
{
    zq::session::TData *data = zq::session::TData::instance();
    if (!data)
        return;
    if (!m_treeData) {
        m_treeData = std::make_unique<zq::dataset::ClientDataSet>(QStringLiteral("cdsTree"));
        m_treeData->setConnection(&data->cn());
        m_treeData->setProviderName(QStringLiteral("pItemType"));
        m_treeData->setPacketRecords(-1);
    }
    if (!m_treeData->isActive())
        m_treeData->open();
    FTreeDataSet = m_treeData.get();
}

void TfrmHp::FormClose()
{
    TfrmComJbzl::FormClose();
    if (m_treeData && m_treeData->isActive())
        m_treeData->close();
}

QList<int> TfrmHp::categoriesOfNode(const QString &key) const
{
    const zq::widgets::TstDBTree *t = tree();
    return t ? categoriesOfNode(*t, key) : QList<int>{};
}

QList<int> TfrmHp::categoriesOfNode(const zq::widgets::TstDBTree &tree, const QString &key)
{
    QList<int> codes;
    const QTreeWidgetItem *node = tree.nodeOfKey(key);
    if (!node)
        return codes;
    codes << key.toInt();
    // One level down only: a category shows its own items and those of its sub-categories.
    for (int i = 0; i < node->childCount(); ++i)
        codes << zq::widgets::TstDBTree::keyOf(node->child(i)).toInt();
    return codes;
}

void TfrmHp::GetSearchModalValue()
{
    TfrmComJbzl::GetSearchModalValue();
    const zq::dataset::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    FSelectedName = ds->fieldByName(QStringLiteral("PM")).asString();
    FSelectedCode = ds->fieldByName(QStringLiteral("BH")).asString();
}

void TfrmHp::FilterByTreeNode(bool all)
{
    CommandText = all || !tree() ? listSql() : listSql(categoriesOfNode(tree()->selectedKey()), true);
    OpenDataSet();
}

} // namespace zq::masterdata
