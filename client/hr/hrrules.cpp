/*
 * Defines the rules of the HR and payroll datasets and the two helpers they use. registerHrRules
 * adds one rule per dataset to the registry, giving employees a pay method text, piece-work rows a
 * recomputed amount, and every one of them the reconcile dialog.
 */
#include "client/hr/hrrules.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetRule;
using zq::dataset::DataSetRules;
using zq::dataset::Field;
using zq::dataset::numberOf;

namespace zq::hr
{

double pieceWage(double pieces, double rate, double basePay)
{
    // E.g. 120 pieces at 0.5 plus 800 base pay gives 860.
    return pieces * rate + basePay;
}

QString payMethodText(const Field &f)
{
    // A null code and any code other than 1 or 2 show as empty text.
    if (f.isNull())
        return {};
    switch (f.asInteger()) {
    case 1:
        return QStringLiteral("月薪");
    case 2:
        return QStringLiteral("计件");
    default:
        return {};
    }
}

void registerHrRules(DataSetRules &rules)
{
    DataSetRule employees;
    employees.dataSet = QStringLiteral("Yg");
    employees.texts.push_back({QStringLiteral("JSFF"), payMethodText});
    employees.reconcileDialog = true;
    rules.add(std::move(employees));

    // The amount of a piece-work row follows pieces, rate and base pay.
    DataSetRule pieceWork;
    pieceWork.dataSet = QStringLiteral("GZ_JJGZ");
    // A change to any of the three fields recomputes JE from the current row; a dataset without JE
    // is left alone.
    pieceWork.changes.push_back(
        {{QStringLiteral("F_SL"), QStringLiteral("F_DJ"), QStringLiteral("F_JBGZ")}, [](Field &changed) {
             ClientDataSet *ds = changed.dataSet();
             if (Field *je = ds->findField(QStringLiteral("JE")))
                 je->setAsFloat(
                     pieceWage(numberOf(*ds, "F_SL"), numberOf(*ds, "F_DJ"), numberOf(*ds, "F_JBGZ")));
         }});
    pieceWork.reconcileDialog = true;
    rules.add(std::move(pieceWork));

    // These four datasets get nothing but the reconcile dialog.
    for (const char *name : {"Yg_Pict", "Gz_Month", "Gz_GZong", "Gz_GXu"}) {
        DataSetRule r;
        r.dataSet = QLatin1String(name);
        r.reconcileDialog = true;
        rules.add(std::move(r));
    }
}

} // namespace zq::hr
