/*
 * Builds the table of per-dataset rules the client applies: text formatters, declared fields,
 * packet size and the reconcile dialog. moduleRules() assembles the session rules, then the
 * master-data, document and HR rules, into a function-local static on its first call and returns
 * that same table on every later call.
 */
#include "client/session/startup/modulerules.h"

#include "client/documents/documentrules.h"
#include "client/hr/hrrules.h"
#include "client/masterdata/masterdatarules.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetRule;
using zq::dataset::DataSetRules;
using zq::dataset::Field;

namespace zq::session
{

namespace
{

// Indents by four spaces per mLevel and cuts the result to 50 characters; a missing or negative
// level gives no indent. Example: level 2 and "Sales" give 8 spaces plus "Sales", 13 characters.
QString menuCaptionText(const Field &f)
{
    const ClientDataSet *ds = f.dataSet();
    const Field *level = ds ? ds->findField(QStringLiteral("mLevel")) : nullptr;
    const int n = level ? int(level->asInteger()) : 0;
    return (QString(qMax(n, 0) * 4, QLatin1Char(' ')) + f.asString()).left(50);
}

// Only the dataset name is set; every other rule member keeps its default.
DataSetRule named(const char *dataSet)
{
    DataSetRule r;
    r.dataSet = QLatin1String(dataSet);
    return r;
}

struct TextField {
    const char *name;
    int width;
    const char *label;
};

// A list that shows only the declared text fields of its provider.
DataSetRule declaring(const char *dataSet, std::vector<TextField> fields)
{
    DataSetRule r = named(dataSet);
    // The field list is captured by value, so prepare can run long after this call; each listed
    // field is added as Text with its width and label.
    r.prepare = [fields](ClientDataSet &d) {
        for (const TextField &f : fields)
            d.addField(QLatin1String(f.name), zq::FieldType::Text, f.width)
                .setDisplayLabel(QString::fromUtf8(f.label));
    };
    return r;
}

} // namespace

void registerSessionRules(DataSetRules &rules)
{
    DataSetRule menu = named("AppMenu");
    menu.texts.push_back({QStringLiteral("mCaption"), menuCaptionText});
    // -1 is the same setting that Tmp and CompanyInfo use below to fetch all records at once.
    menu.packetRecords = -1;
    rules.add(std::move(menu));

    // The provider's own text: codes, names and groups, never the stored passwords.
    rules.add(declaring("AppUser", {{"uCode", 20, "用户代码"}, {"uName", 20, "用户名称"}}));
    DataSetRule accounts =
        declaring("adsAccounts", {{"AccountNo", 20, "帐套编码"}, {"AccountName", 50, "帐套名称"}});
    accounts.packetRecords = -1;
    rules.add(std::move(accounts));

    // The general scratch dataset and the company settings fetch everything at once.
    DataSetRule scratch = named("Tmp");
    scratch.packetRecords = -1;
    rules.add(std::move(scratch));
    DataSetRule company = named("CompanyInfo");
    company.packetRecords = -1;
    company.reconcileDialog = true;
    rules.add(std::move(company));
}

const DataSetRules &moduleRules()
{
    // Function-local static initialisation runs once, even with concurrent first calls; session
    // rules are added before the module rules.
    static const DataSetRules rules = [] {
        DataSetRules r;
        registerSessionRules(r);
        zq::masterdata::registerMasterDataRules(r);
        zq::documents::registerDocumentRules(r);
        zq::hr::registerHrRules(r);
        return r;
    }();
    return rules;
}

} // namespace zq::session
