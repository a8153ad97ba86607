#pragma once

#include "reportfixture.h"

// A ReportTest with two audit levels and a small book of trade documents of known figures,
// dated 2029 (laid anew before each test; documents at level 1 are partly audited):
//
// customers 9901 RK-1 "报表客户甲" (region 9901 "报表华东"), 9902 RK-2 "报表客户乙" (no region);
// suppliers 9901 RG-1 "报表供应商甲", 9902 RG-2 "报表供应商乙"; items A "报表螺丝'M3" (latest
// purchase price 4), B "报表垫片" (8). Lines: quantity @ price, tax rate.
//   XS2029010001 01-10 甲 cash  level 2: A 10 @ 12 17 %, B 3 @ 20 0 %
//   XS2029010002 01-20 乙 credit level 2: A 3 @ 3.33 17 %
//   XS2029010003 01-25 甲 cash  level 1: A 100 @ 10 17 %                 (partly audited)
//   XS2029010004 01-12 甲 credit level 2: A 3 @ 12 17 %, from XD2029010001 line 1
//   XS2029010005 01-15 甲 credit level 2: A 2 @ 12 17 %, from XD2029010001 line 1
//   XS2029020001 02-05 customer 9909 (gone) level 2: B 1 @ 30 17 %
//   XT2029010001 01-28 甲 return level 2: A 2 @ 10 17 %
//   XD2029010001 01-05 甲 order level 2: A 10 @ 12 17 %, B 4 @ 20 0 %
//   XD2029010002 01-06 乙 order level 1: A 7 @ 12 17 %                   (partly audited)
//   CS2029010001 01-08 供应商甲 cash   level 2: A 20 @ 4 17 %, B 5 @ 8 0 %
//   CS2029010002 01-18 供应商乙 credit level 2: A 10 @ 4.5 13 %
//   CS2029010003 01-19 供应商乙 cash   level 1: B 100 @ 1 0 %             (partly audited)
//   CT2029010001 01-22 供应商甲 return level 2: A 2 @ 4 17 %
class TradeReportTest : public ReportTest
{
public:
    // Runs a report over the dates with the filters (name, text, hint) and returns the rows of
    // the fields (display texts).
    static QList<QStringList> run(zq::reports::TFrmRptModal &report, const QDate &from, const QDate &to,
                                  const QStringList &fields, const QList<QStringList> &filters = {});

protected:
    void SetUp() override;
    void TearDown() override;

    QVariant m_auditNum;
};
