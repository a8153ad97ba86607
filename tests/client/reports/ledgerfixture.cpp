/*
 * Provides the ledger report fixture. SetUp runs the base session setup, builds a TGlobal with
 * company settings and audit number 1, then clears every document table and reseeds partners,
 * accounts, categories and documents through adminSql, in list order. TearDown drops the global
 * before the base teardown runs. rowsOf turns a dataset into display texts, one list per record.
 */
#include "ledgerfixture.h"

#include "platform/dataset/clientdataset.h"

void LedgerTest::SetUp()
{
    SysSessionTest::SetUp();
    // If the base setup already hit a fatal failure, the test has failed, so the global and the
    // seed data are not built.
    if (HasFatalFailure())
        return;
    m_global = std::make_unique<zq::session::TGlobal>();
    m_global->rights().LoadCompanySettings();
    // Assigned after LoadCompanySettings, so the fixed value holds whatever the loaded settings
    // put there.
    m_global->rights().fAuditNum = 1;
    // Every row of these seventeen document tables is deleted, not only a test ID range. The
    // reports then see only the documents inserted below.
    QStringList statements;
    for (const char *table :
         {"XSKDZB", "XSKD", "XSTHZB", "XSTH", "XSSKZB", "XSSK", "CGSHZB", "CGSH", "CGTHZB", "CGTH", "CGFKZB",
          "CGFK", "FYKZZB", "FYKZ", "QTSRZB", "QTSR", "YHCKQK"})
        statements << QStringLiteral("delete from %1").arg(QLatin1String(table));
    // Master rows are removed only within IDs 9801–9899, so other master data survives and reruns
    // do not collide on IDs. Customer 9899 lies in that range but is never inserted, so document
    // 1009 points at a missing customer. The doubled quote in '账测客户''丙' is SQL escaping and stores
    // one quote. Document 1002 has a null date and 1006 a null cash amount, which are deliberate
    // edge rows.
    statements << QStringLiteral("delete from KH where ID between 9801 and 9899")
               << QStringLiteral("delete from GYS where ID between 9801 and 9899")
               << QStringLiteral("delete from ZH where ID between 9801 and 9899")
               << QStringLiteral("delete from SFKFS where ID between 9801 and 9899")
               << QStringLiteral("delete from SRZCLB where ID between 9801 and 9899")
               << QStringLiteral("insert into KH (ID, BH, MC) values (9801, 'LK01', '账测客户甲'),"
                                 " (9802, 'LK02', '账测客户乙'), (9803, 'LK03', '账测客户''丙')")
               << QStringLiteral("insert into GYS (ID, BH, MC) values (9801, 'LG01', '账测供应商甲')")
               << QStringLiteral("insert into ZH (ID, MC, YHZH, QCJE) values (9801, '账测现金', '', 1000),"
                                 " (9802, '账测银行', '6222-01', 500)")
               << QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (9801, '账测转帐', 9802)")
               << QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (9801, 'Z01', '账测差旅费', 0),"
                                 " (9802, 'Z02', '账测利息收入', 1)")
               << QStringLiteral(
                      "insert into XSKDZB (ID, DJBH, RQ, JE, XSJE, KHID, ZHID, SFKFSID, uFlag) values"
                      " (1001, 'XS2026010001', '2026-01-10', 1000, 300, 9801, 9801, 9801, 1),"
                      " (1002, 'XS2026000001', null, 200, 0, 9801, null, null, 1),"
                      " (1005, 'XS2026030001', '2026-03-05', 400, 0, 9801, null, null, 0),"
                      " (1006, 'XS2026010002', '2026-01-15', 250.5, null, 9802, null, null, 1),"
                      " (1008, 'XS2026020003', '2026-02-10', 80, 0, 9803, null, null, 1),"
                      " (1009, 'XS2026020004', '2026-02-11', 60, 0, 9899, null, null, 1)")
               << QStringLiteral("insert into XSTHZB (ID, DJBH, RQ, JE, XSJE, KHID, ZHID, uFlag) values"
                                 " (1003, 'XT2026020001', '2026-02-05', 100, 30, 9801, 9801, 1)")
               << QStringLiteral("insert into XSSKZB (ID, DJBH, RQ, JE, FKJE, YFJE, KHID, ZHID, uFlag) values"
                                 " (1004, 'XK2026020002', '2026-02-20', 500, 480, 500, 9801, 9802, 1),"
                                 " (1007, 'XK2026010003', '2026-01-25', 250.5, 250.5, 250.5, 9802, 9801, 1)")
               << QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, JE, XFJE, GYSID, ZHID, uFlag) values"
                                 " (2001, 'CS2026010001', '2026-01-08', 500, 100, 9801, 9802, 1)")
               << QStringLiteral("insert into CGTHZB (ID, DJBH, RQ, JE, XFJE, GYSID, uFlag) values"
                                 " (2002, 'CT2026020001', '2026-02-03', 50, 0, 9801, 1)")
               << QStringLiteral(
                      "insert into CGFKZB (ID, DJBH, RQ, JE, FKJE, YFJE, GYSID, ZHID, uFlag) values"
                      " (2003, 'CF2026020001', '2026-02-15', 200, 200, 200, 9801, 9802, 1)")
               << QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, JE, ZHID, uFlag) values"
                                 " (3001, 'FY2026020001', '2026-02-12', 120, 9801, 1),"
                                 " (3003, 'FY2026020002', '2026-02-14', 30, 9801, 0)")
               << QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, JE) values (3001, 1, 9801, 70),"
                                 " (3001, 2, 9801, 50), (3003, 1, 9801, 30)")
               << QStringLiteral("insert into QTSRZB (ID, DJBH, RQ, JE, ZHID, uFlag) values"
                                 " (3002, 'SR2026020001', '2026-02-18', 45, 9801, 1)")
               << QStringLiteral("insert into QTSR (ZBID, HH, SRZCLBID, JE) values (3002, 1, 9802, 45)")
               << QStringLiteral("insert into YHCKQK (ID, RQ, ZCZHID, ZRZHID, JE) values"
                                 " (4001, '2026-02-25', 9801, 9802, 200)");
    // The statements run in list order: all deletes first, then masters, then documents that refer
    // to them by ID.
    for (const QString &sql : statements)
        adminSql(sql);
}

void LedgerTest::TearDown()
{
    // The global is destroyed while the base fixture's session state is still in place.
    m_global.reset();
    SysSessionTest::TearDown();
}

QList<QStringList> LedgerTest::rowsOf(zq::dataset::ClientDataSet &ds, const QStringList &fields)
{
    QList<QStringList> rows;
    // Fetching the rest first makes recordCount cover every row, not just the rows loaded so far.
    if (!ds.allFetched())
        ds.fetchAll();
    // For fields {"A","B"} over three records the result is three lists of two texts each, in view
    // order.
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList row;
        for (const QString &f : fields)
            row << ds.displayTextAt(r, ds.fieldByName(f).index());
        rows << row;
    }
    return rows;
}
