/*
 * Checks the calculation and display rules that the master-data, document and HR libraries
 * register, without a server. Each table case builds a local dataset from a provider's field list,
 * attaches the combined rules, posts one new row and compares either a number or a shown text. A
 * second test calls the rules' arithmetic directly with the same numbers, and a third checks which
 * lookup lists each dataset's rules name and which datasets settle refused rows in a dialog. All
 * three share one rule set that is built on first use.
 */
#include "client/documents/documentrules.h"
#include "client/hr/hrrules.h"
#include "client/masterdata/masterdatarules.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetrules.h"
#include "schema/providers.h"

#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetRules;
using zq::dataset::Field;

namespace
{

// The rules of the libraries below the data module, registered the way it does at start.
const DataSetRules &libraryRules()
{
    // The lambda runs once, on the first call; every later call and test gets the same rules,
    // registered in the order master data, documents, then HR.
    static const DataSetRules rules = [] {
        DataSetRules r;
        zq::masterdata::registerMasterDataRules(r);
        zq::documents::registerDocumentRules(r);
        zq::hr::registerHrRules(r);
        return r;
    }();
    return rules;
}

// A local dataset shaped like the provider's (the name decides which rules apply), with the
// rules attached; no server is involved.
std::unique_ptr<ClientDataSet> localDataSet(const QString &name, const QString &provider,
                                            const QStringList &extra)
{
    auto ds = std::make_unique<ClientDataSet>(name);
    // An unknown provider gives a null definition, and the dataset then holds only the extra
    // fields.
    const zq::schema::ProviderDef *def = zq::schema::findProvider(zq::schema::Module::Main, provider);
    if (def)
        for (const zq::schema::ProviderField &f : def->fields)
            ds->addField(f.name, f.type, f.size);
    // Extra fields are always Float, as the rule fields they stand for are numbers such as JE in
    // the piece-wage case.
    for (const QString &f : extra)
        ds->addField(f, zq::FieldType::Float);
    // Rules are attached before open, so the dataset is opened with its calculated and shown
    // fields already wired.
    libraryRules().attach(*ds, {});
    ds->open();
    return ds;
}

struct Case {
    const char *rule;
    const char *dataSet;
    const char *provider;
    QVariantMap values;     // set in this order (map order) on a new row
    const char *field;      // the field the rule fills or shows
    QVariant expected;      // a number: the value; a text: the shown text
    QStringList extra = {}; // fields the provider lacks but the rule fills when present
};

} // namespace

// One table for every calculation and display rule the libraries register.
TEST(DocumentRules, EveryRuleCalculatesAndShowsAsDescribed)
{
    const QVariant null;
    // Worked numbers: taxed 2 × 10 × 1.17 = 23.4; adjustment 10 × (5 − 3.5) = 15 and 4 × (2 − 3) =
    // −4; open receivable 100 − 40 = 60, open payable 80 − 80.5 = −0.5; piece wage 10 × 1.5 + 100
    // = 115.
    const Case cases[] = {
        {"line amount with tax", "Cgsh", "pCgsh", {{"SL", 2}, {"DJ", 10}, {"NSL", 17}}, "cJE", 23.4},
        {"line amount with tax, no rate", "Xsdd", "pXsdd", {{"SL", 3}, {"DJ", 5}}, "cJE", 15.0},
        {"line amount", "Ll", "pLl", {{"SL", 3}, {"DJ", 2.5}}, "cJE", 7.5},
        {"line amount of production lines",
         "SC_ProduceOrder",
         "pSC_ProduceOrder",
         {{"SL", 4}, {"DJ", 1.25}},
         "cJE",
         5.0},
        {"line amount without a price column", "SC_Bom", "pSC_Bom", {{"SL", 4}}, "cJE", 0.0},
        {"line amount of lent-goods returns", "Thgc", "pThgc", {{"SL", 2}, {"DJ", 3}}, "cJE", 6.0},
        {"adjustment amount", "Chtj", "pChtj", {{"SL", 10}, {"DJ", 5}, {"JDJ", 3.5}}, "cJE", 15.0},
        {"adjustment amount, price lowered",
         "Chtj",
         "pChtj",
         {{"SL", 4}, {"DJ", 2}, {"JDJ", 3}},
         "cJE",
         -4.0},
        {"open receivable", "Xssk", "pXssk", {{"JE", 100}, {"YSJE", 40}}, "aWSJE", 60.0},
        {"open payable", "Cgfk", "pCgfk", {{"JE", 80}, {"YFJE", 80.5}}, "aWFJE", -0.5},
        {"piece wage",
         "GZ_JJGZ",
         "pGz_JJGZ",
         {{"F_DJ", 1.5}, {"F_JBGZ", 100}, {"F_SL", 10}},
         "JE",
         115.0,
         {"JE"}},
        {"order number without an order", "Xskd", "pXskd", {{"DDID", 0}}, "cDDBH", QString()},
        {"tax rate text", "Xsdd", "pXsdd", {{"NSL", 13}}, "NSL", QStringLiteral("13%")},
        {"tax rate text, empty", "Cgth", "pCgth", {{"SL", 1}}, "NSL", QString()},
        {"document state, draft", "Cgshzb", "pCgshzb", {{"uFlag", 0}}, "uFlag", QStringLiteral("草稿")},
        {"document state, audited", "Llzb", "pLlzb", {{"uFlag", 1}}, "uFlag", QStringLiteral("审核")},
        {"document state, other", "Sc_scjhZB", "pSC_scjhZB", {{"uFlag", 2}}, "uFlag", QString()},
        {"item attribute", "Hp", "pHp", {{"HPSXID", 2}}, "HPSXID", QStringLiteral("服务/劳务")},
        {"item attribute, unknown", "HpHelp", "pHp", {{"HPSXID", 6}}, "HPSXID", QString()},
        {"item attribute of a costing method",
         "Hphsff",
         "pHphsff",
         {{"LB", 5}},
         "LB",
         QStringLiteral("折扣")},
        {"account kind", "Zh", "pZh", {{"YHL", true}}, "YHL", QStringLiteral("银行存款类")},
        {"income kind of a picker copy",
         "SrzclbPick",
         "pSrzclb",
         {{"SRL", false}},
         "SRL",
         QStringLiteral("支出类")},
        {"stock change kind", "Qtkcbdlx", "pQtkcbdlx", {{"RKL", true}}, "RKL", QStringLiteral("入库类")},
        {"return flag", "Qtkcbdlx", "pQtkcbdlx", {{"THBZ", false}}, "THBZ", QStringLiteral("不需要")},
        {"pay method", "Yg", "pYg", {{"JSFF", 2}}, "JSFF", QStringLiteral("计件")},
        {"pay method, unknown", "Yg", "pYg", {{"JSFF", 3}}, "JSFF", QString()},
        {"no rule on another dataset", "Ck", "pCk", {{"F1", 5}}, "F1", QStringLiteral("5")},
    };
    // Each case gets a new dataset, so no row or rule state carries over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        auto ds = localDataSet(QLatin1String(c.dataSet), QLatin1String(c.provider), c.extra);
        ds->append();
        // QVariantMap iterates in ascending key order, so the first case sets DJ, then NSL, then
        // SL.
        for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
            ds->fieldByName(it.key()).setValue(it.value());
        ds->post();
        // The field is read after post, so the check sees the row as the rules left it once
        // posting finished.
        const Field &f = ds->fieldByName(QLatin1String(c.field));
        // A QString expectation, even an empty QString(), compares the shown text; any other
        // expectation compares the numeric value within 1e-9.
        if (c.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(f.displayText(), c.expected.toString());
        else
            EXPECT_NEAR(f.asFloat(), c.expected.toDouble(), 1e-9);
    }
}

TEST(DocumentRules, PureFunctionsOfTheRules)
{
    // The same inputs as the table cases, so a difference between the two tests points at the
    // wiring rather than the arithmetic.
    EXPECT_NEAR(zq::documents::taxedLineAmount(2, 10, 17), 23.4, 1e-9);
    EXPECT_NEAR(zq::documents::plainLineAmount(3, 2.5), 7.5, 1e-9);
    EXPECT_NEAR(zq::documents::adjustmentAmount(10, 5, 3.5), 15, 1e-9);
    EXPECT_NEAR(zq::documents::openAmount(100, 40), 60, 1e-9);
    EXPECT_NEAR(zq::hr::pieceWage(10, 1.5, 100), 115, 1e-9);
    // The enum value maps to the field the line amount is shown in; None maps to an empty name.
    EXPECT_EQ(zq::documents::lineAmountField(zq::schema::LineAmount::OpenPayable), "aWFJE");
    EXPECT_EQ(zq::documents::lineAmountField(zq::schema::LineAmount::None), "");
}

// Which lists open first and which datasets settle refused rows in the dialog.
TEST(DocumentRules, LookupsAndReconcileDialogsFollowTheOwners)
{
    // Lookups of every rule registered for the name are joined in the order rulesFor returns them,
    // so the expected lists also check order.
    auto lookupsOf = [](const char *name) {
        QStringList out;
        for (const auto *r : libraryRules().rulesFor(QLatin1String(name)))
            out << r->lookups;
        return out;
    };
    // The receipt master opens Sfkfs before Ck, while its lines (Cgsh) name no lookup at all.
    EXPECT_EQ(lookupsOf("Cgshzb"), (QStringList{"Sfkfs", "Ck"}));
    EXPECT_EQ(lookupsOf("XSSKZB"), (QStringList{"Sfkfs"}));
    EXPECT_EQ(lookupsOf("Ckdbzb"), (QStringList{"Ck"}));
    EXPECT_EQ(lookupsOf("Qtkcbdzb"), (QStringList{"Ck", "Qtkcbdlx"}));
    EXPECT_EQ(lookupsOf("Yhckqk"), (QStringList{"Zh"}));
    EXPECT_EQ(lookupsOf("Cgsh"), QStringList());
    for (const char *name : {"Ck", "Yg", "Xsdd", "Yg_Pict", "Gz_Month", "Gz_GZong", "Gz_GXu", "GZ_JJGZ"})
        EXPECT_TRUE(libraryRules().reconcileDialog(QLatin1String(name))) << name;
    // Xsdd settles refused rows in the dialog but its master Xsddzb does not, so the choice
    // follows each dataset's name rather than its document kind.
    for (const char *name : {"Cgsh", "Hp", "Xsddzb"})
        EXPECT_FALSE(libraryRules().reconcileDialog(QLatin1String(name))) << name;
}
