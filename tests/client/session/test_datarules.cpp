/*
 * Checks, through a session logged in as SYS, the rules the data module applies to its datasets:
 * how they are found and named, which texts coded field values show, which calculated fields are
 * filled when a row is posted, and which lookup datasets open ahead of a document list. Datasets a
 * test opens are closed again before it ends, so each test starts with them inactive.
 */
#include "client/data/databb.h"
#include "client/data/datahelpers.h"
#include "client/support/sessionfixture.h"

using namespace zq::session;

using zq::dataset::ClientDataSet;

class DataRulesTest : public ServerSessionTest
{
};

TEST_F(DataRulesTest, DataSetsAreNamedLikeTheirProvidersAndCreatedOnce)
{
    auto data = login("SYS");
    ClientDataSet *ck = data->dataSet("Ck");
    ASSERT_NE(ck, nullptr);
    EXPECT_EQ(ck->providerName(), "pCk");
    EXPECT_EQ(ck->name(), "Ck");
    // Lookup ignores case. "CK" must return the very pointer "Ck" returned, so a dataset is
    // created once and then reused. An unknown name gives nullptr, not a new dataset.
    EXPECT_EQ(data->dataSet("CK"), ck);
    EXPECT_EQ(data->dataSet("Contract")->providerName(), "pRs_Contract");
    EXPECT_EQ(data->dataSet("NoSuchThing"), nullptr);
    EXPECT_EQ(data->Tmpl().packetRecords(), 50);
    EXPECT_EQ(data->Accounts().providerName(), "dspAccounts");
    // Named by the catalogue like every other dataset, and found under that name.
    EXPECT_EQ(data->Accounts().name(), "adsAccounts");
    EXPECT_EQ(data->dataSet("adsAccounts"), &data->Accounts());
    // The report module is built on the session's data, and its datasets use the CnBb connection,
    // which is already connected.
    TDataBb reports(*data);
    ClientDataSet *hz = reports.dataSet("CkkcHz");
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(hz->providerName(), "pCkkcHz");
    EXPECT_EQ(hz->connection(), &data->CnBb());
    EXPECT_TRUE(data->CnBb().isConnected());
}

TEST_F(DataRulesTest, CodedValuesShowTheirTexts)
{
    auto data = login("SYS");
    ClientDataSet &hp = data->ds("Hp");
    hp.open();
    ASSERT_FALSE(hp.isEmpty());
    struct Case {
        int value;
        const char *text;
    };
    // Codes 1 to 5 map to texts. 6 lies past the last code and 0 before the first, and both must
    // show an empty text rather than the number.
    const Case cases[] = {{1, "库存商品"}, {2, "服务/劳务"}, {3, "其它收入"}, {4, "其它支出"},
                          {5, "折扣"},     {6, ""},          {0, ""}};
    // Values are set in edit mode and the edit is cancelled afterwards, so the stored row is never
    // changed.
    hp.edit();
    for (const auto &c : cases) {
        hp.fieldByName("HPSXID").setAsInteger(c.value);
        EXPECT_EQ(hp.fieldByName("HPSXID").displayText(), QString::fromUtf8(c.text)) << c.value;
    }
    hp.cancel();
    hp.close();

    ClientDataSet &zh = data->ds("Zh");
    zh.open();
    zh.edit();
    zh.fieldByName("YHL").setAsBoolean(true);
    EXPECT_EQ(zh.fieldByName("YHL").displayText(), "银行存款类");
    zh.fieldByName("YHL").setAsBoolean(false);
    EXPECT_EQ(zh.fieldByName("YHL").displayText(), "现金类");
    zh.cancel();
    zh.close();

    ClientDataSet &menu = data->ds("AppMenu");
    menu.open();
    ASSERT_TRUE(menu.locate("mName", "N12"));
    // The caption is indented by four spaces per menu level, so at mLevel 2 the text gets eight
    // leading spaces.
    EXPECT_EQ(menu.fieldByName("mCaption").displayText(),
              QString(4 * menu.fieldByName("mLevel").asInteger(), ' ') + "商品库存初始化录入");
    menu.close();
}

TEST_F(DataRulesTest, LineAmountsAndOrderNumbersAreCalculated)
{
    auto data = login("SYS");
    // The sales order is written straight into the database so that DDID can point at it. It is
    // deleted again at the end of the test.
    ASSERT_TRUE(RunSql(
        "insert into XSDDZB (ID, DJBH, RQ, uFlag) values (2031050901, 'XD2031050901', #2031-05-09#, 0)"));
    ClientDataSet &xskd = data->ds("Xskd");
    xskd.open();
    xskd.append();
    xskd.fieldByName("SL").setAsFloat(2);
    xskd.fieldByName("DJ").setAsFloat(10);
    xskd.fieldByName("NSL").setAsFloat(17);
    xskd.fieldByName("DDID").setAsInteger(2031050901);
    xskd.post();
    // cJE includes tax: SL 2 × DJ 10 = 20, and NSL 17% makes it 20 × 1.17 = 23.4.
    EXPECT_NEAR(xskd.fieldByName("cJE").asFloat(), 23.4, 1e-9);
    // A delivery line shows the number of the sales order it came from.
    EXPECT_EQ(xskd.fieldByName("cDDBH").asString(), "XD2031050901");
    EXPECT_EQ(xskd.fieldByName("NSL").displayText(), "17%");
    xskd.edit();
    xskd.fieldByName("DDID").setAsInteger(0);
    xskd.post();
    EXPECT_EQ(xskd.fieldByName("cDDBH").asString(), "");
    // An order that no longer exists leaves the number empty (not "0").
    xskd.edit();
    xskd.fieldByName("DDID").setAsInteger(2031059999);
    xskd.post();
    EXPECT_EQ(xskd.fieldByName("cDDBH").asString(), "");
    // cancelUpdates discards the appended line before the dataset is closed.
    xskd.cancelUpdates();
    xskd.close();

    ClientDataSet &ll = data->ds("Ll");
    ll.open();
    ll.append();
    ll.fieldByName("SL").setAsFloat(3);
    ll.fieldByName("DJ").setAsFloat(2.5);
    ll.post();
    // No NSL is set here, and cJE comes out as 3 × 2.5 = 7.5.
    EXPECT_NEAR(ll.fieldByName("cJE").asFloat(), 7.5, 1e-9);
    ll.cancelUpdates();
    ll.close();
    RunSql("delete from XSDDZB where ID = 2031050901");
}

TEST_F(DataRulesTest, DocumentListsOpenTheirLookupsFirst)
{
    auto data = login("SYS");
    ClientDataSet &sfkfs = data->ds("Sfkfs");
    ClientDataSet &ck = data->ds("Ck");
    // Both lookups start closed, so if they are active afterwards, only opening Cgshzb can have
    // done it.
    ASSERT_FALSE(sfkfs.isActive());
    ASSERT_FALSE(ck.isActive());
    ClientDataSet &cgshzb = data->ds("Cgshzb");
    cgshzb.open();
    EXPECT_TRUE(sfkfs.isActive());
    EXPECT_TRUE(ck.isActive());
    EXPECT_TRUE(data->ds("Zh").isActive()); // Sfkfs itself needs the accounts
    cgshzb.close();
}
