/*
 * Provides the stock report fixture. SetUp loads company settings, then replaces categories,
 * warehouses, items and inventory ledger rows in fixed test ID ranges. seedManyItems adds a bulk
 * batch on top, and rowsOf reads a report part's dataset as display texts.
 */
#include "reportfixture.h"

#include "platform/dataset/clientdataset.h"

void ReportTest::SetUp()
{
    SysSessionTest::SetUp();
    if (HasFatalFailure())
        return;
    m_global = std::make_unique<zq::session::TGlobal>();
    m_global->rights().LoadCompanySettings();
    // Ledger rows are deleted before the HP items they name by HPID. The HP range 9001–9999 also
    // clears items added by seedManyItems, and the category range also covers 9902. On each ledger
    // row JE is SL × DJ, for example 10 × 5 = 50.
    const QStringList statements = {
        QStringLiteral("delete from Inv_Itemlist where HPID between 9001 and 9999"),
        QStringLiteral("delete from HP where ID between 9001 and 9999"),
        QStringLiteral("delete from Pub_ItemType where ItemType between 9900 and 9909"),
        QStringLiteral("delete from CK where ID between 9901 and 9909"),
        QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode) values"
                       " (9900, '报表测试类', 0), (9901, '报表测试子类', 9900), (9902, '报表批量类', 0)"),
        QStringLiteral(
            "insert into CK (ID, XH, MC) values (9901, 9901, '报表仓一'), (9902, 9902, '报表仓二')"),
        QStringLiteral("insert into HP (ID, BH, HPLBID, PM, GG, DW, SX, XX) values"
                       " (9001, 'RT-A', 9900, '报表螺丝''M3', 'M3', '个', 0, 0),"
                       " (9002, 'RT-B', 9900, '报表垫片', '8mm', '片', 0, 0),"
                       " (9003, 'RT-C', 9900, '报表无帐货品', '', '个', 5, 0),"
                       " (9004, 'RT-D', 9901, '报表子类货品', '', '件', 0, 0)"),
        QStringLiteral(
            "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values"
            " ('2026-01-10', 'CS', 1, 'CS2026010001', 9001, 1, 10, 5, 50, 9901),"
            " ('2026-02-05', 'CS', 1, 'CS2026020001', 9001, 1, 4, 6, 24, 9901),"
            " ('2026-02-10', 'XS', -1, 'XS2026020001', 9001, 1, 3, 5, 15, 9901),"
            " ('2026-03-01', 'XS', -1, 'XS2026030001', 9001, 1, 1, 5, 5, 9901),"
            " ('2026-01-05', 'CS', 1, 'CS2026010002', 9002, 1, 2, 10, 20, 9901),"
            " ('2026-02-01', 'CJ', 1, 'CJ2026020001', 9004, 1, 7, 1, 7, 9902)"),
    };
    // Executed in list order, so the deletes precede the inserts.
    for (const QString &sql : statements)
        adminSql(sql);
}

void ReportTest::TearDown()
{
    m_global.reset();
    SysSessionTest::TearDown();
}

// Needs count ≥ 1, or both values lists are empty. IDs are 9100+i, which stay inside the delete
// range only up to count 899. For example, i=7 gives item 9107 'RT-M007' named '批量货品007' and one
// row with quantity 7, price 1, amount 7.
void ReportTest::seedManyItems(int count)
{
    QStringList items;
    QStringList rows;
    for (int i = 1; i <= count; ++i) {
        items << QStringLiteral("(%1, 'RT-M%2', 9902, '批量货品%3', '', '个')")
                     .arg(9100 + i)
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(i, 3, 10, QLatin1Char('0'));
        // The argument i fills both %3 markers, so quantity and amount are equal at price 1.
        rows << QStringLiteral("('2026-02-02', 'CS', 1, 'CS2026029%1', %2, 1, %3, 1, %3, 9901)")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(9100 + i)
                    .arg(i);
    }
    // Items are inserted before the ledger rows that name them.
    adminSql(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, GG, DW) values ") +
             items.join(QLatin1Char(',')));
    adminSql(QStringLiteral(
                 "insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values ") +
             rows.join(QLatin1Char(',')));
}

QList<QStringList> ReportTest::rowsOf(zq::reports::TFrmRptModal &part, const QStringList &fields)
{
    QList<QStringList> rows;
    // The dataset is borrowed from the report part; the rows are then read exactly as in the
    // ledger fixture.
    zq::dataset::ClientDataSet &ds = part.dataSet();
    if (!ds.allFetched())
        ds.fetchAll();
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList row;
        for (const QString &f : fields)
            row << ds.displayTextAt(r, ds.fieldByName(f).index());
        rows << row;
    }
    return rows;
}
