/*
 * Turns coded master-data fields into display texts and registers them, with lookup and dialog
 * rules, in a DataSetRules collection keyed by dataset name. It also answers the department scope
 * from the session. The text functions share one convention: a null field, or an integer code
 * outside the known range, gives an empty string.
 */
#include "client/masterdata/masterdatarules.h"

#include "client/data/data.h"
#include "client/data/global.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"

using zq::dataset::DataSetRule;
using zq::dataset::DataSetRules;
using zq::dataset::Field;

namespace zq::masterdata
{

namespace
{

// Boolean codes: true gives the yes text, false the no text, null an empty string.
QString yesNoText(const Field &f, const char *yes, const char *no)
{
    return f.isNull() ? QString() : QString::fromUtf8(f.asBoolean() ? yes : no);
}

// A rule with one field-to-text mapping; a dataset with two coded fields gets two rules, as
// Qtkcbdlx does below.
DataSetRule textRule(const char *dataSet, const char *field, QString (*text)(const Field &))
{
    DataSetRule r;
    r.dataSet = QLatin1String(dataSet);
    r.texts.push_back({QLatin1String(field), text});
    return r;
}

} // namespace

QString visibleDepartmentsSql()
{
    // The session's rights come first. Without them, the shared department dataset's query is
    // used, and with neither, an empty string.
    if (zq::session::TGlobal *global = zq::session::TGlobal::instance())
        return global->rights().BmSql;
    zq::session::TData *data = zq::session::TData::instance();
    return data ? data->Bm().commandText() : QString();
}

QString visibleDepartmentIds()
{
    if (zq::session::TGlobal *global = zq::session::TGlobal::instance())
        return global->rights().DeptIds;
    // Without a session, every department ID is selected.
    return QStringLiteral(" select id from bm ");
}

QString itemAttributeText(const Field &f)
{
    static const char *const texts[] = {"库存商品", "服务/劳务", "其它收入", "其它支出", "折扣"};
    if (f.isNull())
        return {};
    const qint64 v = f.asInteger();
    // Codes are 1-based: 1 gives the first text, 5 the last, and 0 or 6 an empty string.
    return v >= 1 && v <= 5 ? QString::fromUtf8(texts[v - 1]) : QString();
}

QString accountKindText(const Field &f)
{
    return yesNoText(f, "银行存款类", "现金类");
}
QString incomeKindText(const Field &f)
{
    return yesNoText(f, "收入类", "支出类");
}
QString stockKindText(const Field &f)
{
    return yesNoText(f, "入库类", "出库类");
}
QString returnFlagText(const Field &f)
{
    return yesNoText(f, "需要", "不需要");
}

void registerMasterDataRules(DataSetRules &rules)
{
    rules.add(textRule("Hp", "HPSXID", itemAttributeText));
    rules.add(textRule("HpHelp", "HPSXID", itemAttributeText));
    rules.add(textRule("Hphsff", "LB", itemAttributeText));
    rules.add(textRule("Zh", "YHL", accountKindText));
    DataSetRule incomeKinds = textRule("Srzclb", "SRL", incomeKindText);
    incomeKinds.namePrefix = true; // and the picker's copies
    rules.add(std::move(incomeKinds));
    rules.add(textRule("Qtkcbdlx", "RKL", stockKindText));
    rules.add(textRule("Qtkcbdlx", "THBZ", returnFlagText));
    // Payment methods and bank transfers show account names.
    for (const char *name : {"Sfkfs", "Yhckqk"}) {
        DataSetRule r;
        r.dataSet = QLatin1String(name);
        r.lookups = {QStringLiteral("Zh")};
        rules.add(std::move(r));
    }
    // Warehouses carry no text mapping, only the reconcile dialog flag.
    DataSetRule warehouses;
    warehouses.dataSet = QStringLiteral("Ck");
    warehouses.reconcileDialog = true;
    rules.add(std::move(warehouses));
}

} // namespace zq::masterdata
