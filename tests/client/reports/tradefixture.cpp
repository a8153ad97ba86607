/*
 * Lays down the trade book described in the header before each test and takes it away again after.
 * SetUp saves the company's audit level count, sets it to 2, and sets the purchase prices of the
 * two items. It then replaces the test region, customers and suppliers, clears the earlier
 * documents and inserts masters and lines built from the two tables below. All of this is one
 * ordered list of statements run through adminSql, after which the company settings are reloaded.
 * TearDown restores the saved audit count, and run applies dates and filters to a report, runs it
 * and returns the rows of the chosen fields.
 */
#include "tradefixture.h"

#include "client/data/datahelpers.h"

namespace
{

// The masters of the book: table, number, date, partner, kind column and value, level.
struct Master {
    const char *table;
    const char *number;
    const char *date;
    int partner;
    const char *kindColumn;
    int kind;
    // The level is written to the master's uFlag column.
    int level;
};

// Its lines: table, number, line, item, quantity, price, tax rate, source order and line.
struct Line {
    const char *table;
    const char *number;
    int hh;
    int item;
    double sl;
    double dj;
    double nsl;
    // A source number becomes a quoted string in the insert, and an empty one becomes null.
    const char *srcNo;
    int srcSeq;
};

// Each master's ID is its number without the two-letter prefix, so XS2029010001 gets ID
// 2029010001. Every such ID falls in the 2029000000–2029999999 range that SetUp clears from the
// line tables.
const Master kMasters[] = {
    {"XSKDZB", "XS2029010001", "2029-01-10", 9901, "XSLX", 1, 2},
    {"XSKDZB", "XS2029010002", "2029-01-20", 9902, "XSLX", 2, 2},
    {"XSKDZB", "XS2029010003", "2029-01-25", 9901, "XSLX", 1, 1},
    {"XSKDZB", "XS2029010004", "2029-01-12", 9901, "XSLX", 2, 2},
    {"XSKDZB", "XS2029010005", "2029-01-15", 9901, "XSLX", 2, 2},
    {"XSKDZB", "XS2029020001", "2029-02-05", 9909, "XSLX", 2, 2},
    {"XSTHZB", "XT2029010001", "2029-01-28", 9901, "THLX", 1, 2},
    {"XSDDZB", "XD2029010001", "2029-01-05", 9901, "", 0, 2},
    {"XSDDZB", "XD2029010002", "2029-01-06", 9902, "", 0, 1},
    {"CGSHZB", "CS2029010001", "2029-01-08", 9901, "CGLX", 1, 2},
    {"CGSHZB", "CS2029010002", "2029-01-18", 9902, "CGLX", 2, 2},
    {"CGSHZB", "CS2029010003", "2029-01-19", 9902, "CGLX", 1, 1},
    {"CGTHZB", "CT2029010001", "2029-01-22", 9901, "THLX", 1, 2},
};

// A line carries no date of its own; SetUp takes the date of the master with the same number.
// Every number here appears in kMasters.
const Line kLines[] = {
    {"XSKD", "XS2029010001", 1, 9001, 10, 12, 17, "", 0},
    {"XSKD", "XS2029010001", 2, 9002, 3, 20, 0, "", 0},
    {"XSKD", "XS2029010002", 1, 9001, 3, 3.33, 17, "", 0},
    {"XSKD", "XS2029010003", 1, 9001, 100, 10, 17, "", 0},
    {"XSKD", "XS2029010004", 1, 9001, 3, 12, 17, "XD2029010001", 1},
    {"XSKD", "XS2029010005", 1, 9001, 2, 12, 17, "XD2029010001", 1},
    {"XSKD", "XS2029020001", 1, 9002, 1, 30, 17, "", 0},
    {"XSTH", "XT2029010001", 1, 9001, 2, 10, 17, "", 0},
    {"XSDD", "XD2029010001", 1, 9001, 10, 12, 17, "", 0},
    {"XSDD", "XD2029010001", 2, 9002, 4, 20, 0, "", 0},
    {"XSDD", "XD2029010002", 1, 9001, 7, 12, 17, "", 0},
    {"CGSH", "CS2029010001", 1, 9001, 20, 4, 17, "", 0},
    {"CGSH", "CS2029010001", 2, 9002, 5, 8, 0, "", 0},
    {"CGSH", "CS2029010002", 1, 9001, 10, 4.5, 13, "", 0},
    {"CGSH", "CS2029010003", 1, 9002, 100, 1, 0, "", 0},
    {"CGTH", "CT2029010001", 1, 9001, 2, 4, 17, "", 0},
};

// Purchase tables, whose names begin with CG, point to the supplier through GYSID; every other
// table points to the customer through KHID.
QString partnerColumn(const QString &table)
{
    return table.startsWith(QLatin1String("CG")) ? QStringLiteral("GYSID") : QStringLiteral("KHID");
}

} // namespace

void TradeReportTest::SetUp()
{
    ReportTest::SetUp();
    // If the base fixture failed fatally, nothing is laid and the audit count is not read, so
    // TearDown restores nothing.
    if (HasFatalFailure())
        return;
    // Read before the update below, so TearDown can put the company's own value back.
    m_auditNum = zq::session::QueryValue(QStringLiteral("select fAuditNum from CompanyInfo"));
    QStringList sql = {
        QStringLiteral("update CompanyInfo set fAuditNum=2"),
        QStringLiteral("update HP set JJ=4 where ID=9001"),
        QStringLiteral("update HP set JJ=8 where ID=9002"),
        QStringLiteral("delete from KH where ID between 9901 and 9909"),
        QStringLiteral("delete from GYS where ID between 9901 and 9909"),
        QStringLiteral("delete from DQ where ID=9901"),
        QStringLiteral("insert into DQ (ID, MC) values (9901, '报表华东')"),
        QStringLiteral("insert into KH (ID, BH, MC, DQID) values (9901, 'RK-1', '报表客户甲', 9901),"
                       " (9902, 'RK-2', '报表客户乙', null)"),
        QStringLiteral("insert into GYS (ID, BH, MC) values (9901, 'RG-1', '报表供应商甲'),"
                       " (9902, 'RG-2', '报表供应商乙')"),
    };
    // Clearing lines by the ZBID range also removes lines of an earlier run that the tables no
    // longer list.
    for (const char *table : {"XSKD", "XSTH", "XSDD", "CGSH", "CGTH"})
        sql << QStringLiteral("delete from %1 where ZBID between 2029000000 and 2029999999")
                   .arg(QLatin1String(table));
    for (const Master &m : kMasters) {
        const QString table = QLatin1String(m.table);
        // Deleting the master by its ID first lets a repeated run insert it again without a clash.
        sql << QStringLiteral("delete from %1 where ID=%2").arg(table, QString::fromLatin1(m.number).mid(2));
        QString columns = QStringLiteral("ID, DJBH, RQ, uFlag, CZY, YWY, ") + partnerColumn(table);
        // The three-string arg fills %1 to %3, and the two following calls fill %4 and %5. For
        // XS2029010001 this gives "2029010001, 'XS2029010001', '2029-01-10', 2, 'SYS', '报表员',
        // 9901", and its XSLX kind then adds ", 1".
        QString values =
            QStringLiteral("%1, '%2', '%3', %4, 'SYS', '报表员', %5")
                .arg(QString::fromLatin1(m.number).mid(2), QLatin1String(m.number), QLatin1String(m.date))
                .arg(m.level)
                .arg(m.partner);
        // A master with an empty kindColumn, such as the sales orders, gets no kind column in its
        // insert.
        if (*m.kindColumn) {
            columns += QStringLiteral(", ") + QLatin1String(m.kindColumn);
            values += QStringLiteral(", %1").arg(m.kind);
        }
        sql << QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, values);
    }
    for (const Line &l : kLines) {
        const Master *m = nullptr;
        // The master is found by its number only to copy its date into the line.
        for (const Master &candidate : kMasters)
            if (QByteArray(candidate.number) == l.number)
                m = &candidate;
        // Each arg call fills the lowest placeholders still open, in order: table and ZBID, line,
        // date and number, item, quantity, price, tax rate, source number, source line.
        sql << QStringLiteral("insert into %1 (ZBID, HH, RQ, DJBH, HPID, SL, DJ, NSL, SRCNO, SRCSEQ) values"
                              " (%2, %3, '%4', '%5', %6, %7, %8, %9, %10, %11)")
                   .arg(QLatin1String(l.table), QString::fromLatin1(l.number).mid(2))
                   .arg(l.hh)
                   .arg(QLatin1String(m->date), QLatin1String(l.number))
                   .arg(l.item)
                   .arg(l.sl)
                   .arg(l.dj)
                   .arg(l.nsl)
                   .arg(*l.srcNo ? QStringLiteral("'%1'").arg(QLatin1String(l.srcNo))
                                 : QStringLiteral("null"))
                   .arg(l.srcSeq);
    }
    // The statements run in list order, so every delete comes before the inserts that would clash
    // with it.
    for (const QString &s : sql)
        adminSql(s);
    // The settings are reloaded so the rights object sees the new audit count, and the assertion
    // stops the test if it does not.
    m_global->rights().LoadCompanySettings();
    ASSERT_EQ(m_global->rights().fAuditNum, 2);
}

void TradeReportTest::TearDown()
{
    // A null saved value is restored as 1.
    if (m_auditNum.isValid())
        adminSql(QStringLiteral("update CompanyInfo set fAuditNum=%1")
                     .arg(m_auditNum.isNull() ? 1 : m_auditNum.toInt()));
    ReportTest::TearDown();
}

QList<QStringList> TradeReportTest::run(zq::reports::TFrmRptModal &report, const QDate &from, const QDate &to,
                                        const QStringList &fields, const QList<QStringList> &filters)
{
    report.FromDate = from;
    report.ToDate = to;
    // Each filter is name, text and hint. A shorter list passes empty strings for the missing
    // parts.
    for (const QStringList &f : filters)
        report.setFilter(f.value(0), f.value(1), f.value(2));
    report.Run();
    return rowsOf(report, fields);
}
