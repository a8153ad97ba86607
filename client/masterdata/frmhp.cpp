#include "client/masterdata/frmhp.h"

#include "client/masterdata/frmitemedit.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"

namespace zq::masterdata
{

TfrmHp::TfrmHp() = default;
TfrmHp::~TfrmHp() = default;

QString TfrmHp::listSql(const QString &categories, bool restrict)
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
    if (restrict)
        sql += categories.isEmpty() ? QStringLiteral(" where 1=0")
                                    : QStringLiteral(" where H.HPLBID in (%1)").arg(categories);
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
    TreeProvider = QStringLiteral("pItemType");
    TreeWidth = 210;    // three levels of category names
    HeightDivisor = 10; // a long list beside its tree: most of the work area
    WidthDivisor = 5;
    EditDialog = [] { return std::make_unique<TfrmItemEdit>(); };
    TfrmComJbzl::FormCreate();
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
    // A category shows its own items and those of its direct sub-categories.
    CommandText = all ? listSql() : listSql(selectedTreeKeys(1), true);
    OpenDataSet();
}

} // namespace zq::masterdata
