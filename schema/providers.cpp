/*
 * Builds the provider catalogue once. Main-module rows from mainEntries and name-only report rows
 * become ProviderDefs, each with a dataset name, connection, default SQL, declared fields and
 * update mode. Field text is parsed by parseFields, optionally seeded with account-schema columns
 * through findTable and updateTargetTable for "*" and "@" entries. buildCatalogue then indexes
 * each module's providers by lower-cased name and dataset, and qFatal ends the process on
 * malformed field text or a duplicate. The catalogue is a function-local static, so the first call
 * to providers() or any finder builds it, and later lookups only read it.
 */
#include "schema/providers.h"

#include "schema/tabledef.h"
#include "schema/updatetarget.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>

// The provider catalogue as data. Each main-module provider is one row: name, default SQL
// (Jet-flavoured, translated by the server when it runs) and its declared fields in a compact
// text read once at first use:
//
//     "NAME[ NAME...]:type[(width)][:role]; ..."
//
// Several names before one colon share the type and role. The role defaults to data. A
// later entry with the same name replaces the earlier one in place, so a document table
// reads as "the common columns, then what differs", the way the tables are described.
// The field text "*" means: every column of the update target table, taken from the
// schema (for the tables whose columns no window depends on); "" means no declared fields.
// A text that starts with "@" also starts from every column of the update target table (all
// data fields), and what follows changes or adds fields; an entry without a type
// ("ID::identity") keeps the column's type from the schema. The document tables are declared
// this way, so their columns are written down once, in the schema.

namespace zq::schema
{

namespace
{

// One catalogue row as written in mainEntries; buildCatalogue turns it into a ProviderDef.
struct Entry {
    // Converted with QString::fromLatin1 in buildCatalogue, and also compared against the
    // exception tables, so it must stay a plain narrow literal.
    const char *name;
    // Default query text; empty for scratch providers. For "*" and "@" rows, updateTargetTable
    // reads from this text the table whose schema columns become the fields.
    QString sql;
    // Field text in the "NAME...:type[(width)][:role]" grammar; "*", a leading "@", and "" get
    // special handling in buildCatalogue.
    QString fields;
};

// Decodes a 1/2 code column into one of two captions and anything else into Null, e.g.
// cashOrAccount("Z.XSLX") yields iif(Z.XSLX=1,...,iif(Z.XSLX=2,...,Null)).
QString cashOrAccount(const QString &column) // CGLX / XSLX
{
    // QString::arg replaces every %1, so the column lands in both comparisons.
    return QStringLiteral("iif(%1=1,'现款',iif(%1=2,'记帐',Null))").arg(column);
}

// Default query of an item detail provider: all line columns plus the item's number, name,
// unit and specification.
QString itemDetailSql(const char *table, const char *join = "inner")
{
    // The join choice decides what happens to lines whose HPID has no HP row: "inner" drops them,
    // while the production details pass "left" and keep them with null aBH/aPM/aDW/aGG.
    // itemDetailSql("SC_BOM", "left") gives "select D.*, ... from SC_BOM D left join HP H on
    // D.HPID=H.ID".
    return QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                          "from %1 D %2 join HP H on D.HPID=H.ID")
        .arg(QLatin1String(table), QLatin1String(join));
}

// Built on first use only (never during static initialisation of another unit).
const std::vector<Entry> &mainEntries()
{
    // Document tables take their columns from the schema ("@"); the master is identified by
    // its ID, a line by its master and line number.
    const QString kMasterKey = QStringLiteral("@; ID::identity");
    // Both keys start with "@", so any text built by appending to them (kLineKey + "; F1
    // F2::identity") still seeds from the schema. The type-less "ZBID HH::identity" only switches
    // existing columns to identity, so ZBID, HH and names added later this way, such as SRCNO,
    // must be columns of the line table, or parseFields stops the process.
    const QString kLineKey = QStringLiteral("@; ZBID HH::identity");
    // The item columns added by detail queries that join HP.
    const QString kItemDisplay = QStringLiteral(
        "; aBH:text(20):display; aPM:text(40):display; aDW:text(4):display; aGG:text(50):display");
    // Selects the same four aliases that kItemDisplay declares as display fields; the widths there
    // are declared, not read from HP.
    const QString kItemJoin = QStringLiteral(", H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG");

    // Decoded code captions used by several default queries.
    const QString kFplxCaption =
        QStringLiteral("iif(Z.FPLX=1,'收据',iif(Z.FPLX=2,'普通发票',iif(Z.FPLX=3,'增值税发票',Null)))");

    // Built on the first call only; the QString constants above feed this initialiser and nothing
    // else. The row order becomes the order of providers() and the index positions stored in the
    // catalogue hashes. Provider names and their derived dataset names must be unique within the
    // main module, or buildCatalogue aborts.
    static const std::vector<Entry> entries = {
        // ---- System and security ----
        {"pAppUserGroup", "select G.*, B.MC as mc from AppUserGroup G inner join BM B on G.bmid=B.ID",
         "gName:text(20):identity; gMemo:text(200); bmid:integer; F1 F2 F3:integer; S1 S2 S3:text(50); "
         "mc:text(50):display"},
        {"pAppUser", "select * from appuser",
         "ID:integer:key; uCode:text(8):identity; uName:text(20):identity; uPassword:text(128):identity; "
         "gName:text(20):identity"},
        {"pAppGroupDesktopClass", "select * from AppGroupDesktopClass",
         "gName:text(20):identity; cName:text(30):identity"},
        {"pAppLog", "select * from AppLog order by RQ desc, uName, SJ",
         "uName:text(20):identity; cName:text(20):identity; CZ:text(30):identity; RQ:date:identity; "
         "SJ:text(5):identity"},
        {"pAppMenu", "select * from AppMenu order by mIndex",
         "mName:text(30):identity; mCaption:text(50):identity; mLevel mIndex:integer:identity; "
         "mIsParent:boolean:identity"},
        {"pAppSelect", "select * from AppSelect",
         "DATASET FIELDNAME:text(20):key; AUTOUPDATE:boolean:identity; DATASELECT:memo:identity; "
         "DefaultRow:integer:identity"},
        {"pCompanyInfo", "select * from CompanyInfo",
         "fAccountID:integer:identity; fCompanyName fLawMan fAddress fWhich fTel fPostCode:text(50); "
         "fHomePage:text(200); fAuditNum:integer; fIsOrderKC fIsAutoAlarm:boolean; "
         "fExportModalFile:text(255); "
         "fExportModalRow:integer; fExcelPageSetup:text(255); fBeginDate fCurrentDate fEndDate:datetime; "
         "fNatureMoney fversion:text(50); fEnglishName:text(100); fCompanyType fTaxAccout fBank "
         "fBankAccount:text(50); "
         "fDefaultPrice fStatus:integer; fIsAudit fIsMultiMoney:boolean; fTaxAddRate fTaxRate:currency"},
        {"pTableColumns", "select * from TableColumns",
         "ID:autoinc:identity; TableName ColumnName:text(255); IsShow:boolean; Width:integer; "
         "S1 S2 Zt1 Zt2:text(255); F1 F2:float"},
        {"dspAccounts", "select * from Act_ZQSys", ""},

        // ---- Scratch providers: the client always supplies the text ----
        {"pTmp", "", ""},
        {"pTmpf", "", ""},
        {"pTmpl", "", ""},
        {"pQryPub", "", ""},
        {"pPub", "", ""},

        // ---- Master data ----
        {"pDq", "select * from DQ", "ID:integer:identity; MC:text(12)"},
        {"pKh",
         "select K.*, D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K inner join DQ D on K.DQID=D.ID order "
         "by K.BH",
         "ID:integer:identity; BH:text(12); MC:text(20); QC:text(40); DQID:integer; LXR:text(16); DH "
         "CZ:text(20); "
         "DZ:text(40); YB:text(6); WZ DY:text(40); KHYH:text(30); YHZH NSH:text(20); QCJE YXJE:float; "
         "QMJE:float:display; XYED:float; ZT:boolean; BZ:text(40); ITMP:integer; S1 S2:text(50); F1 "
         "F2:float; "
         "aDQMC:text(12):display; aSJJE:float:display"},
        {"pGys", "select G.*, G.QMJE-G.YXJE as aSJJE from GYS G order by G.BH",
         "ID:integer:identity; BH:text(12); MC:text(20); QC:text(40); LXR:text(16); DH CZ:text(20); "
         "DZ WZ DY:text(40); YB:text(6); KHYH:text(30); YHZH NSH:text(20); QCJE YXJE:float; "
         "QMJE:float:display; "
         "ZT:boolean; BZ:text(50); ITMP:integer; S1 S2:text(50); F1 F2:float; aSJJE:float:display"},
        {"pZh", "select Z.*, iif(Z.YHL,'银行存款类','现金类') as aYHL from ZH Z",
         "ID:integer:identity; MC:text(20); YHL:boolean; KHYH:text(40); YHZH:text(20); QCJE:float; "
         "QMJE:float:display; ITMP:integer; aYHL:text(10):display"},
        {"pSfkfs", "select S.*, Z.MC as aZHMC from SFKFS S left join ZH Z on S.ZHID=Z.ID order by S.ID",
         "ID:integer:identity; MC:text(16); ZHID:integer; aZHMC:text(20):display"},
        {"pSrzclb", "select S.*, iif(S.SRL,'收入类','支出类') as aSRL from SRZCLB S order by S.BH",
         "ID:integer:identity; BH:text(6); MC:text(20); SRL:boolean; BZ:text(32); aSRL:text(10):display"},
        {"pCk", "select * from CK order by XH",
         "ID:integer:identity; XH:integer; MC:text(16); WZ BZ:text(40); F1:float; S1 S2:text(50); F2:float"},
        {"pHplb", "select * from HPLB", "ID:integer:identity; MC:text(16); BZ:text(30)"},
        {"pCyjsdw", "select * from CYJSDW", "MC:text(8):key"},
        {"pHphsff", "select * from HPHSFF", "ID:integer:identity; MC:text(20); LB:integer"},
        {"pBm", "select C.*, A.MC as ParentName from BM C left join BM A on C.ParentCode=A.ID",
         "ID:integer:identity; ParentCode:integer; MC:text(50); ZT:boolean; S1 S2:text(50); "
         "ParentName:text(50):display"},
        {"pYglb", "select * from YGLB", "ID:integer:identity; MC:text(32)"},
        {"pYg",
         "select Y.*, B.MC as aBMMC, L.MC as aYGLBMC, iif(Y.YWYBZ,'是','否') as aYWYBZ, "
         "iif(Y.JSFF=1,'月薪',iif(Y.JSFF=2,'计件',Null)) as aJSFF, iif(Y.LZ,'是','否') as aLZ "
         "from (YG Y left join BM B on Y.BMID=B.ID) left join YGLB L on Y.YGLBID=L.ID order by Y.BH",
         "ID:integer:identity; BH:text(10); XM:text(20); XB:text(2); BMID YGLBID:integer; ZW:text(20); "
         "CSRQ:date; XL:text(10); DH:text(20); BP:text(15); ZZ:text(40); SFZH:text(18); JG:text(20); "
         "YB:text(6); RZRQ:date; JSFF:integer; JBGZ:float; LZ YWYBZ:boolean; S1 S2:text(50); F1 F2:float; "
         "HF CB:boolean; MZ XLLB:text(20); DACODE:text(50); JSZC:text(20); XUEXIAO:text(50); "
         "ZUANYE:text(30); "
         "BYRQ:datetime; LXDH MOVEPHONE SFZCODE:text(50); LAIYUAN:text(20); GZKH:text(30); ZZMM "
         "PYXS:text(20); "
         "QDRQ:datetime; HTQX:text(20); HTDQSJ:datetime; YGIMAGE:binary; GRJL:text(200); BZ:text(100); "
         "YBH SBH GJJ DAH:text(50); ZZRQ:datetime; DWGL GL:integer; LZRQ:datetime; LZLX:text(20); "
         "LZYY:text(100); V1 V2 V3 V4 V5:text(50); F3 F4 F5 F6:integer; "
         "aBMMC:text(50):display; aYGLBMC:text(32):display; aYWYBZ:text(2):display; aJSFF:text(4):display; "
         "aLZ:text(2):display"},
        {"pHp",
         "select H.*, H.ID as Tmp, K.ZKCL as aZKCL, iif(H.ZT,'是','否') as aZT, "
         "iif(H.HPSXID=1,'库存商品',iif(H.HPSXID=2,'服务/劳务',iif(H.HPSXID=3,'其它收入',"
         "iif(H.HPSXID=4,'其它支出',iif(H.HPSXID=5,'折扣',Null))))) as aHPSX, "
         "L.MC as aHPLBMC, iif(H.XZBZ,'是','否') as aXZBZ "
         "from (HP H inner join HPLB L on H.HPLBID=L.ID) "
         "left join (select HPID, sum(JCS) as ZKCL from HPKC group by HPID) K on K.HPID=H.ID order by H.BH",
         "ID:integer:identity; BH:text(20); HPLBID:integer; PM:text(40); GG:text(50); DW:text(4); "
         "HPHSFFID HPSXID:integer; JJ JJJ JQJ QCJQJ QCJE SX XX:float; ZT:boolean; ITMP:integer:identity; "
         "IsMaterial:boolean:identity; IsProduct:boolean; BARCODE:text(20); S1 S2 S3:text(50); "
         "F1 F2 F3:integer; aHPLBMC:text(16):display; aHPSX:text(10):display; aZKCL:float:display; "
         "aZT:text(2):display; Tmp:integer:display"},
        {"pQtkcbdlx", "select * from QTKCBDLX", "ID:integer:identity; MC:text(20); RKL THBZ:boolean"},
        // Read-only views for one item; the client supplies the text. Nothing is written
        // through them, so both fields are display fields.
        {"pHpCkXx", "select C.MC, K.JCS from CK C inner join HPKC K on C.ID=K.CKID where K.HPID=0",
         "MC:text(16):display; JCS:float:display"},
        {"pHpSjXx", "select S.MC, P.SJ from SJZL S inner join HPSJ P on S.ID=P.SJZLID where P.HPID=0",
         "MC:text(16):display; SJ:float:display"},
        {"pHpkc", "select * from HPKC", "CKID HPID:integer:identity; QCS JCS:float"},
        {"pHpsj", "select * from HPSJ", "SJZLID HPID:integer:identity; SJ:float"},
        {"pSjzl", "select * from SJZL order by XH",
         "ID:integer:identity; XH:smallint; MC:text(16); BZ:text(30)"},
        {"pItemType",
         "select T.*, P.TypeName as ParentName from Pub_ItemType T left join Pub_ItemType P on "
         "T.ParentCode=P.ItemType",
         "ItemType:integer:identity; TypeName:text(50); ParentCode:integer; ZT:boolean; S1 S2:text(50); "
         "ParentName:text(50):display"},
        {"pProject", "select * from project",
         "id:integer:identity; Pid:integer; Name:text(50); Flag:integer:identity; OrderIndex:text(50)"},
        {"pCj", "select * from CJ order by XH",
         "ID:integer:identity; XH:smallint; MC:text(16); WZ BZ:text(40); S1 S2:text(50); F1 F2:float"},
        {"pVIP", "select * from VIP",
         "ID:integer:identity; VIPID:integer; VIPCardID VIPName:text(50); VIPPile:integer; "
         "VIPTelphone:text(50); "
         "VIPAdress:text(150); VIPIdCard:text(18); iDiscount:float; iBPile:integer; dBeginDate:datetime; "
         "nickname:text(50); iCardMoney:float; cCardType:text(50); IsClose:boolean; iPileMoney "
         "iOverPlusMoney:float; "
         "CustomerID:integer; dBirthDay:datetime; Pile StoreId:integer; Py:text(50); AllPile:integer; "
         "GroupType:text(50); Sex:text(10); Mobile QQ Email:text(50); MemoText:text(200); F1 F2 F3:float; "
         "S1 S2:text(255)"},
        {"pVipD", "select * from vipD",
         "ID:integer:identity; VipCardId:text(50); CreateDate:datetime; Num:integer; cMemo:text(200)"},

        // ---- Documents ----
        // "@" takes every column of the table from the schema; what follows only names the
        // identity columns and adds the columns the query joins in.
        {"pCgddzb",
         "select Z.*, iif(Z.ZT,'是','否') as aZT, G.BH as aGYSBH, G.MC as aGYSMC "
         "from CGDDZB Z inner join GYS G on Z.GYSID=G.ID order by Z.DJBH",
         "@; ID uFlag::identity; aZT:text(2):display; aGYSBH:text(12):display; aGYSMC:text(20):display"},
        // aSHSL stands for the received quantity, which the order window computes with its own
        // text; in the default text it equals SL, so aMSSL is 0.
        {"pCgdd",
         QStringLiteral("select D.*") + kItemJoin +
             ", D.SL as aSHSL, D.SL-D.SL as aMSSL from CGDD D inner join HP H on D.HPID=H.ID",
         kLineKey + "; SRCNO::identity" + kItemDisplay + "; aSHSL:float:display; aMSSL:float:display"},
        {"pCgshzb",
         "select Z.*, " + kFplxCaption +
             " as aFPLX, G.BH as aGYSBH, G.MC as aGYSMC, C.MC as aCKMC, "
             "S.MC as aSFKFSMC, A.MC as aZHMC "
             "from (((CGSHZB Z inner join GYS G on Z.GYSID=G.ID) inner join CK C on Z.CKID=C.ID) "
             "left join SFKFS S on Z.SFKFSID=S.ID) left join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; aFPLX:text(10):display; aGYSBH:text(12):display; "
                      "aGYSMC:text(20):display; aCKMC:text(16):display; aSFKFSMC:text(16):display; "
                      "aZHMC:text(20):display"},
        {"pCgsh", itemDetailSql("CGSH"), kLineKey + "; F1 F2::identity" + kItemDisplay},
        {"pCgthzb",
         "select Z.*, iif(Z.THLX=1,'供应商退现款',iif(Z.THLX=2,'退款转入预付款',Null)) as aTHLX, "
         "G.BH as aGYSBH, G.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, A.MC as aZHMC "
         "from (((CGTHZB Z inner join GYS G on Z.GYSID=G.ID) inner join CK C on Z.CKID=C.ID) "
         "inner join SFKFS S on Z.SFKFSID=S.ID) inner join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; aTHLX:text(20):display; aGYSBH:text(12):display; aGYSMC:text(20):display; "
                      "aCKMC:text(16):display; aSFKFSMC:text(16):display; aZHMC:text(20):display"},
        {"pCgth", itemDetailSql("CGTH"), kLineKey + kItemDisplay},
        {"pCgfkzb",
         "select Z.*, iif(Z.FKLX=1,'应付款',iif(Z.FKLX=2,'预付款',Null)) as aFKLX, G.BH as aGYSBH, "
         "G.MC as aGYSMC, S.MC as aSFKFSMC, A.MC as aZHMC "
         "from ((CGFKZB Z inner join GYS G on Z.GYSID=G.ID) inner join SFKFS S on Z.SFKFSID=S.ID) "
         "inner join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; SYJY::identity; aFKLX:text(10):display; aGYSBH:text(12):display; "
                      "aGYSMC:text(20):display; aSFKFSMC:text(16):display; aZHMC:text(20):display"},
        {"pCgfk", "select * from CGFK", kLineKey},
        {"pXsddzb",
         "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aKHBH, K.MC as aKHMC "
         "from XSDDZB Z inner join KH K on Z.KHID=K.ID where Z.RQ between #2008-08-30# and #2008-08-30# "
         "order by Z.DJBH",
         kMasterKey + "; aZT:text(2):display; aKHBH:text(12):display; aKHMC:text(20):display"},
        // aYTSL: delivered against this order line; aMTSL: still to deliver, never below 0.
        {"pXsdd",
         QStringLiteral("select D.*") + kItemJoin +
             ", iif(isnull(T.SL),0,T.SL) as aYTSL, iif(D.SL>iif(isnull(T.SL),0,T.SL),"
             "D.SL-iif(isnull(T.SL),0,T.SL),0) as aMTSL "
             "from (XSDD D inner join HP H on D.HPID=H.ID) left join "
             "(select DDID, HPID, sum(SL) as SL from XSKD group by DDID, HPID) T "
             "on (T.DDID=D.ZBID and T.HPID=D.HPID) where D.ZBID=0",
         kLineKey + kItemDisplay + "; aYTSL:float:display; aMTSL:float:display"},
        {"pXskdzb",
         "select Z.*, " + cashOrAccount("Z.XSLX") + " as aXSLX, " + kFplxCaption +
             " as aFPLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, A.MC as aZHMC "
             "from (((XSKDZB Z inner join KH K on Z.KHID=K.ID) inner join CK C on Z.CKID=C.ID) "
             "left join SFKFS S on Z.SFKFSID=S.ID) left join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; uFlag::identity; aXSLX:text(10):display; aFPLX:text(10):display; "
                      "aKHBH:text(12):display; aKHMC:text(20):display; aCKMC:text(16):display; "
                      "aSFKFSMC:text(16):display; "
                      "aZHMC:text(20):display"},
        {"pXskd", itemDetailSql("XSKD"), kLineKey + kItemDisplay},
        {"pXsskzb",
         "select Z.*, iif(Z.FKLX=1,'应收款',iif(Z.FKLX=2,'预收款',Null)) as aFKLX, K.BH as aKHBH, "
         "K.MC as aKHMC, S.MC as aSFKFSMC, A.MC as aZHMC "
         "from ((XSSKZB Z inner join KH K on Z.KHID=K.ID) inner join SFKFS S on Z.SFKFSID=S.ID) "
         "inner join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; SYJY::identity; aFKLX:text(10):display; aKHBH:text(12):display; "
                      "aKHMC:text(20):display; aSFKFSMC:text(16):display; aZHMC:text(20):display"},
        {"pXssk", "select * from XSSK", kLineKey},
        {"pXsthzb",
         "select Z.*, iif(Z.THLX=1,'退现款给客户',iif(Z.THLX=2,'退款转入客户预收款',Null)) as aTHLX, "
         "K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, A.MC as aZHMC "
         "from (((XSTHZB Z inner join KH K on Z.KHID=K.ID) inner join CK C on Z.CKID=C.ID) "
         "inner join SFKFS S on Z.SFKFSID=S.ID) inner join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; aTHLX:text(20):display; aKHBH:text(12):display; aKHMC:text(20):display; "
                      "aCKMC:text(16):display; aSFKFSMC:text(16):display; aZHMC:text(20):display"},
        {"pXsth", itemDetailSql("XSTH"), kLineKey + kItemDisplay},
        {"pLlzb", "select Z.*, C.MC as aCKMC from LLZB Z inner join CK C on Z.CKID=C.ID order by Z.DJBH",
         kMasterKey + "; aCKMC:text(16):display"},
        {"pLl", itemDetailSql("LL"), kLineKey + kItemDisplay},
        {"pTlzb", "select Z.*, C.MC as aCKMC from TLZB Z inner join CK C on Z.CKID=C.ID order by Z.DJBH",
         kMasterKey + "; uFlag::identity; aCKMC:text(16):display"},
        {"pTl", itemDetailSql("TL"), kLineKey + kItemDisplay},
        {"pCpjczb", "select Z.*, C.MC as aCKMC from CPJCZB Z inner join CK C on Z.CKID=C.ID order by Z.DJBH",
         kMasterKey + "; uFlag::identity; aCKMC:text(16):display"},
        {"pCpjc", itemDetailSql("CPJC"), kLineKey + kItemDisplay},
        {"pKcpdzb", "select Z.*, C.MC as aCKMC from KCPDZB Z inner join CK C on Z.CKID=C.ID order by Z.DJBH",
         kMasterKey + "; aCKMC:text(16):display"},
        {"pKcpd", itemDetailSql("KCPD"), kLineKey + kItemDisplay},
        {"pChtjzb", "select * from CHTJZB order by DJBH", kMasterKey + "; uFlag::identity"},
        {"pChtj", "select * from CHTJ", kLineKey},
        {"pCkdbzb",
         "select Z.*, A.MC as aDCCMC, B.MC as aDRCMC "
         "from (CKDBZB Z inner join CK A on Z.DCCID=A.ID) inner join CK B on Z.DRCID=B.ID order by Z.DJBH",
         kMasterKey + "; uFlag::identity; aDCCMC:text(16):display; aDRCMC:text(16):display"},
        {"pCkdb", itemDetailSql("CKDB"), kLineKey + kItemDisplay},
        {"pQtkcbdzb",
         "select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, "
         "iif(L.RKL,'入库类(增加库存)','出库类(减少库存)') as aCRLX, iif(L.THBZ,'需要','不需要') as aTH "
         "from (QTKCBDZB Z inner join CK C on Z.CKID=C.ID) inner join QTKCBDLX L on Z.QTKCBDLXID=L.ID "
         "order by Z.DJBH",
         kMasterKey + "; uFlag::identity; aCKMC:text(16):display; aQTKCBDLXMC:text(20):display; "
                      "aCRLX:text(20):display; aTH:text(10):display"},
        {"pQtkcbd", itemDetailSql("QTKCBD"), kLineKey + kItemDisplay},
        {"pFykzzb",
         "select Z.*, S.MC as aSFKFSMC, A.MC as aZHMC "
         "from (FYKZZB Z left join SFKFS S on Z.SFKFSID=S.ID) left join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; aSFKFSMC:text(16):display; aZHMC:text(20):display"},
        {"pFykz", "select D.*, L.BH as aBH, L.MC as aMC from FYKZ D inner join SRZCLB L on D.SRZCLBID=L.ID",
         kLineKey + "; aBH:text(6):display; aMC:text(20):display"},
        {"pQtsrzb",
         "select Z.*, S.MC as aSFKFSMC, A.MC as aZHMC "
         "from (QTSRZB Z left join SFKFS S on Z.SFKFSID=S.ID) left join ZH A on Z.ZHID=A.ID order by Z.DJBH",
         kMasterKey + "; aSFKFSMC:text(16):display; aZHMC:text(20):display"},
        {"pQtsr", "select D.*, L.BH as aBH, L.MC as aMC from QTSR D inner join SRZCLB L on D.SRZCLBID=L.ID",
         kLineKey + "; aBH:text(6):display; aMC:text(20):display"},
        {"pYhckqk",
         "select Y.*, A.MC as aZCZHMC, B.MC as aZRZHMC "
         "from (YHCKQK Y left join ZH A on Y.ZCZHID=A.ID) left join ZH B on Y.ZRZHID=B.ID order by Y.RQ",
         kMasterKey + "; aZCZHMC:text(20):display; aZRZHMC:text(20):display"},
        {"pThgc", "select * from THGC", kLineKey},
        {"pLskdzb",
         "select Z.*, V.VIPName, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC "
         "from ((LSKDZB Z left join VIP V on Z.VIPID=V.VIPID) left join KH K on Z.KHID=K.ID) "
         "left join CK C on Z.CKID=C.ID order by Z.DJBH",
         kMasterKey + "; VIPName:text(50):display; aKHBH:text(12):display; aKHMC:text(20):display; "
                      "aCKMC:text(16):display"},
        {"pLskd", itemDetailSql("LSKD"), kLineKey + kItemDisplay},
        // Pickers of open documents; every column is an identity field.
        {"pCgddHelp",
         "select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.JHRQ, G.BH as aGYSBH, G.MC as aGYSMC "
         "from CGDDZB Z inner join GYS G on Z.GYSID=G.ID where Z.ZT=0 order by Z.DJBH",
         "ID:integer:identity; DJBH:text(14):identity; RQ:date:identity; JE:float:identity; "
         "JHRQ:date:identity; aGYSBH:text(12):identity; aGYSMC:text(20):identity"},
        {"pXsddHelp",
         "select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.JHRQ, K.BH as aKHBH, K.MC as aKHMC "
         "from XSDDZB Z inner join KH K on Z.KHID=K.ID where Z.ZT=0 order by Z.DJBH",
         "ID:integer:identity; DJBH:text(14):identity; RQ:date:identity; JE:float:identity; "
         "JHRQ:date:identity; aKHBH:text(12):identity; aKHMC:text(20):identity"},
        {"pXskdHelp",
         "select Z.ID, Z.DJBH, Z.RQ, Z.JE, " + cashOrAccount("Z.XSLX") +
             " as aXSLX, K.BH as aKHBH, K.MC as aKHMC "
             "from XSKDZB Z inner join KH K on Z.KHID=K.ID where Z.ID>0 order by Z.DJBH",
         "ID:integer:identity; DJBH:text(14):identity; RQ:date:identity; JE:float:identity; "
         "aXSLX:text(10):identity; aKHBH:text(12):identity; aKHMC:text(20):identity"},
        {"pCgshHelp",
         "select Z.ID, Z.DJBH, Z.RQ, Z.JE, " + cashOrAccount("Z.CGLX") +
             " as aCGLX, G.BH as aGYSBH, G.MC as aGYSMC "
             "from CGSHZB Z inner join GYS G on Z.GYSID=G.ID where Z.ID>0 order by Z.DJBH",
         "ID:integer:identity; DJBH:text(14):identity; RQ:date:identity; JE:float:identity; "
         "aCGLX:text(10):identity; aGYSBH:text(12):identity; aGYSMC:text(20):identity"},

        // ---- Production ----
        {"pSC_scjhZB", "select * from SC_SCJHZB order by DJBH", kMasterKey},
        {"pSC_scjh", itemDetailSql("SC_SCJH", "left"), kLineKey + kItemDisplay},
        {"pSC_wlxqjhZB", "select * from SC_WLXQJHZB order by DJBH", kMasterKey},
        {"pSC_wlxqjh", itemDetailSql("SC_WLXQJH", "left"), kLineKey + kItemDisplay},
        {"pSC_cgjhZB", "select * from SC_CGJHZB order by DJBH", kMasterKey},
        {"pSC_cgjh", itemDetailSql("SC_CGJH", "left"), kLineKey + kItemDisplay},
        {"pSC_Bomzb",
         QStringLiteral("select Z.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                        "from SC_BOMZB Z inner join HP H on Z.HPID=H.ID order by Z.DJBH"),
         kMasterKey + kItemDisplay},
        {"pSC_Bom", itemDetailSql("SC_BOM", "left"), kLineKey + kItemDisplay},
        {"pSC_ProduceOrderZB",
         "select Z.*, C.MC as aCJMC from SC_ProduceOrderZB Z inner join CJ C on Z.CJID=C.ID order by Z.DJBH",
         kMasterKey + "; aCJMC:text(16):display"},
        {"pSC_ProduceOrder", itemDetailSql("SC_ProduceOrder", "left"), kLineKey + kItemDisplay},
        {"pSC_WtjgZB",
         "select Z.*, G.BH as aGYSBH, G.MC as GYSMC from SC_WtjgZB Z inner join GYS G on Z.GYSID=G.ID "
         "order by Z.DJBH",
         kMasterKey + "; aGYSBH:text(12):display; GYSMC:text(20):display"},
        {"pSC_Wtjg", itemDetailSql("SC_Wtjg", "left"), kLineKey + kItemDisplay},

        // ---- HR ----
        {"pRs_Contract", "select * from Rs_Contract",
         "ID:integer:identity; F_empID:integer; "
         "F_code F_name F_dept F_HTcode F_HTname F_HTtype F_YFamount F_HTstatus F_PZemp:text(50); "
         "F_HTdate F_beginDate F_endDate F_editDate:datetime; F_Memo1 F_Memo2:memo; F_FilePath:text(255); "
         "F_useFlag:boolean"},
        {"pRs_PX", "select * from Rs_PX",
         "ID:integer:identity; F_empID:integer; F_EmpCode F_EmpName:text(50); F_EmpDept:text(255); "
         "F_fromDate F_toDate:datetime; F_name:text(100); F_address F_kecheng:text(255); "
         "F_zhengshu:text(50); "
         "F_mem:memo"},
        {"pRs_KH", "select * from Rs_KH",
         "ID:integer:identity; F_empID F_KHcj:integer; F_KHdate:datetime; "
         "F_code F_name F_dept F_KHtype F_KHqixian F_KHdj F_PJemp:text(50); F_KHtime:text(255); "
         "F_Memo1 F_Memo2:memo"},
        {"pRs_DD", "select * from Rs_DD",
         "ID:integer:identity; F_empID:integer; "
         "F_code F_name F_OLDdept F_OLDduty F_OLDdaCode F_NewDept F_NewDuty F_DAcode F_PZemp:text(50); "
         "F_DDdate F_editDate:datetime; F_Memo1 F_Memo2:memo; F_useFlag:boolean"},
        {"pRs_JC", "select * from Rs_JC",
         "ID:integer:identity; F_empID:integer:identity; F_code F_name:text(50):identity; F_dept:text(50); "
         "F_Xm F_Lx F_PZemp:text(50):identity; F_JCdate F_CXdate:datetime:identity; "
         "F_Memo1 F_Memo2 F_Memo3:memo:identity"},
        {"pRs_TX", "select * from Rs_TX",
         "ID:integer:identity; F_empID:integer; F_code F_name F_PZemp:text(50); F_dept:text(255); "
         "F_TXdate:datetime; F_reason:memo; F_beginPrice F_endPrice:float; F_memo1:memo"},
        {"pYg_Pict", "select * from yg_pict",
         "ID:integer:identity; YGID:integer; Ext:text(20); pict:binary; V1:text(40); V2:text(20); V3 "
         "V4:text(50)"},

        // ---- Payroll ----
        {"pGz_Item", "select * from Gz_Item",
         "ID:integer:identity; HH:integer; F_Name:text(50); F_function F_Gs:text(250); F1 F2:integer; "
         "S1 S2:text(50); B1 B2:boolean"},
        {"pGz_Monthzb", "select * from Gz_MonthZb", kMasterKey},
        {"pGz_Month",
         "select M.*, Y.BH as BH, Y.XM as XM, B.MC as BMMC "
         "from (Gz_Month M left join YG Y on M.YGID=Y.ID) left join BM B on Y.BMID=B.ID",
         "@; ZBID YGID::identity; BH:text(10):display; XM:text(20):display; BMMC:text(50):display"},
        {"pGz_GZong", "select * from Gz_GZong",
         "ID:integer:identity; F_Name:text(50); F1:integer; S1:text(50)"},
        {"pGz_GXu", "select X.*, G.F_Name as GzName from Gz_GXu X left join Gz_GZong G on X.F_GzID=G.ID",
         "ID:integer:identity; F_Name:text(50); F_Dw:text(255); F_GzID:integer; F_Dj:currency; F1:integer; "
         "S1:text(255); GzName:text(50):display"},
        {"pGz_JJGZ",
         "select J.*, X.F_Name as Gx_Name, Y.XM as YG_Name "
         "from (Gz_JJGZ J left join Gz_GXu X on J.F_GxID=X.ID) left join YG Y on J.F_empID=Y.ID",
         "ID:integer:identity; F_empID F_GxID:integer; F_DJ F_SL F_JBGZ:float; F_Memo:memo; "
         "F_BillDate:datetime; S1 S2:text(255); F1 F2:integer; Gx_Name:text(50):display; "
         "YG_Name:text(20):display"},
        {"pPub_Project",
         "select T.*, P.TypeName as ParentName from Pub_Project T left join Pub_Project P on "
         "T.ParentCode=P.ItemType",
         "ItemType:integer:identity; TypeName:text(50); ParentCode:integer; ZT:boolean; S1 S2:text(50); "
         "F1 F2:float; ParentName:text(50):display"},

        // ---- Tables no client window uses: the fields are the table's columns ----
        {"pZC_Item", "select * from zc_item", "*"},
        {"pZC_Change", "select * from zc_bg", "*"},
        {"pZC_Clear", "select * from zc_ql", "*"},
        {"pZC_JieChu", "select * from zc_jc", "*"},
        {"pZC_Print", "select * from zc_item", "*"},
        {"pZC_wx", "select * from zc_wx", "*"},
        {"pZC_Gh", "select * from zc_gh", "*"},
        {"pZC_Move", "select * from zc_zy", "*"},
        {"pZC_Tree", "select * from zc_ItemType", ""},
        {"pZC_Project", "select * from zc_Project", "*"},
        {"pZC_ProjectPlanning_1", "select * from zc_ProjectPlanning_1", "*"},
        {"pXiaoqu", "select * from Wy_xiaoqu", "*"},
        {"pZHTS", "select * from Wy_ZHTS", "*"},
        {"pClientRoom", "select * from Wy_ClientRoom", "*"},
        {"pPublicSet", "select * from Wy_PublicSet", "*"},
        {"pCarPos", "select * from Wy_CarPos", "*"},
        {"pGoods", "select * from Wy_Goods", "*"},
        {"pCltCarPos", "select * from Wy_CltCarPos", "*"},
        {"pCltFyRec", "select * from Wy_CltFyRec", "*"},
        {"pCltFkRec", "select * from Wy_CltFkRec", "*"},
        {"pWy_ZHBX", "select * from Wy_ZHBX", "*"},
        {"pWy_ZHBXzb", "select * from Wy_ZHBXzb", "*"},
        {"pCltSearch", "select * from Wy_ClientRoom", "*"},
        {"pWy_SBWX", "select * from Wy_SBWX", "*"},
        {"pWy_SBWXzb", "select * from Wy_SBWXzb", "*"},
        {"pWy_Project", "select * from Wy_Project", "*"},
        {"pOa_Leave", "select * from Oa_Leave", "*"},
        {"pOa_Overtime", "select * from Oa_Overtime", "*"},
        {"pOa_House", "select * from Oa_House", "*"},
        {"pOa_Keys", "select * from Oa_Keys", "*"},
        {"pOa_Linkman", "select * from Oa_Linkman", "*"},
        {"pOa_Visit", "select * from Oa_Visit", "*"},
        {"pOa_Pass", "select * from Oa_Pass", "*"},
    };
    // Returns the static; on later calls the local constants are still constructed but the
    // initialiser does not run again.
    return entries;
}

// Report providers: the client always supplies the text.
constexpr std::array<const char *, 54> kReportProviders = {
    "pKhXsHz",   "pKhXsMx",   "pHpXsHz",   "pHpXsMx",   "pYwyXsHz",  "pYwyXsMx", "pDqXsHz",  "pDqXsMx",
    "pHplbXsHz", "pHplbXsMx", "pHpXsMlHz", "pHpXsMlMx", "pXsMlAdjs", "pYwyYjtj", "pXsddQk",  "pXsMsdj",
    "pXsMlNb",   "pXsMlNbMx", "pGysGhHz",  "pGysGhMx",  "pHpCgHz",   "pHpCgMx",  "pYwyCgHz", "pYwyCgMx",
    "pCgddQk",   "pCgMfDj",   "pCkkcHz",   "pCkkcMx",   "pHpCwb",    "pYskZb",   "pYskZlfx", "pYfkZb",
    "pYfkZlfx",  "pYskMx",    "pYfkMx",    "pYskZlMx",  "pYfkZlMx",  "pFxt",     "pRqLsz",   "pGysLsz",
    "pKhLsz",    "pSzLsz",    "pCkLsz",    "pSzHz",     "pXjyhHz",   "pYyqkHz",  "pSzMx",    "pXjyhMx",
    "pYylrb",    "pJdqYsk",   "pCqYsk",    "pJdqYfk",   "pCqYfk",    "pBbPub",
};
// The same default text for every report provider; report rows get no declared fields in
// buildCatalogue.
const char *const kReportDefaultSql = "select * from ";

// Datasets not named by dropping the provider's leading "p".
struct DatasetException {
    // Scopes the exception to one module, so a provider of the same name in the other module keeps
    // the default naming.
    Module module;
    // Compared with == in datasetFor, so the spelling must match the catalogue name exactly, case
    // included.
    const char *provider;
    // Used as the dataset name instead of the provider name minus its first character.
    const char *dataset;
};
// Without these rows datasetFor would drop only the first character: "pWy_ZHBX" would give
// "Wy_ZHBX" instead of "Baoxiu", and "dspAccounts" would give "spAccounts".
constexpr std::array<DatasetException, 10> kDatasetExceptions = {{
    {Module::Main, "dspAccounts", "adsAccounts"},
    {Module::Main, "pProject", "adsProject"},
    {Module::Main, "pTableColumns", "adsTableColumns"},
    {Module::Main, "pRs_Contract", "Contract"},
    {Module::Main, "pRs_PX", "PX"},
    {Module::Main, "pWy_ZHBX", "Baoxiu"},
    {Module::Main, "pWy_ZHBXzb", "Baoxiuzb"},
    {Module::Main, "pWy_SBWX", "SBWX"},
    {Module::Main, "pWy_SBWXzb", "SBWXzb"},
    {Module::Report, "pBbPub", "adoPub"},
}};

// Names a main provider whose ProviderDef gets a non-default update mode.
struct UpdateModeException {
    // Matched against the catalogue name with exact case.
    const char *provider;
    // Copied into ProviderDef::updateMode; unlisted providers keep the value a default-constructed
    // ProviderDef holds.
    UpdateMode mode;
};
// Only these two providers are overridden; the loop in buildCatalogue checks every main entry
// against both.
constexpr std::array<UpdateModeException, 2> kUpdateModes = {{
    {"pAppUser", UpdateMode::Changed},
    {"pAppLog", UpdateMode::KeyOnly},
}};

// qFatal ends the process, so no catalogue is ever returned half-built. Being [[noreturn]] lets
// callers test a condition and carry on without an else branch.
[[noreturn]] void badCatalogue(const QString &provider, const QString &what)
{
    qFatal("provider catalogue: %s: %s", qPrintable(provider), qPrintable(what));
}

// Parses "NAME[ NAME...]:type[(width)][:role]; ..." into fields; a repeated name replaces the
// earlier field in place.
std::vector<ProviderField> parseFields(const QString &provider, const QString &text,
                                       std::vector<ProviderField> fields = {})
{
    // Matches a type word with an optional parenthesised number, spaces allowed: "text(20)"
    // captures "text" and "20", "float" captures "float" and an empty width, "text(x)" does not
    // match. Static, so it is compiled once.
    static const QRegularExpression typeRe(QStringLiteral("^\\s*(\\w+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?\\s*$"));
    // Splitting on ';' and then ':' means names, types and roles cannot contain either character.
    // SkipEmptyParts drops the empty group before a leading ";" (as after the "@" is removed).
    const QStringList groups = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &group : groups) {
        // Whitespace-only groups such as the one in "a:float; ;b:float" survive SkipEmptyParts and
        // are skipped here.
        if (group.trimmed().isEmpty())
            continue;
        // Two parts are names:type, three are names:type:role; "ID::identity" gives three parts
        // with an empty type.
        const QStringList parts = group.split(QLatin1Char(':'));
        // A group with no colon ("ID") or with extra colons ("a:text:data:x") is fatal.
        if (parts.size() < 2 || parts.size() > 3)
            badCatalogue(provider, QStringLiteral("malformed field group '%1'").arg(group));
        // Several space-separated names share one type and role; repeated spaces are tolerated.
        const QStringList names = parts[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (names.isEmpty())
            badCatalogue(provider, QStringLiteral("no field name in '%1'").arg(group));
        // Role defaults to data when the group has two parts; updateRoleFromName accepts any case.
        UpdateRole role = UpdateRole::Data;
        if (parts.size() == 3 && !updateRoleFromName(parts[2].trimmed(), &role))
            badCatalogue(provider, QStringLiteral("bad update role in '%1'").arg(group));
        // Case-insensitive search over the fields as they currently stand: the schema columns
        // passed in plus whatever earlier groups of this text have added or replaced.
        auto existing = [&fields](const QString &name) {
            return std::find_if(fields.begin(), fields.end(), [&](const ProviderField &f) {
                return f.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        // Type-less groups only change the role. In "@; ID::identity" over a master table, ID is
        // found among the seeded columns, becomes identity, and keeps its schema type and width.
        // Without a seed list, fields starts empty here, so any type-less name is fatal.
        if (parts[1].trimmed().isEmpty()) {
            // No type: a field already there (a column taken from the schema) changes its role.
            for (const QString &name : names) {
                const auto same = existing(name);
                if (same == fields.end())
                    badCatalogue(provider, QStringLiteral("'%1' names no column of the table").arg(name));
                // Only the role changes; the name spelling, type and width from the earlier entry
                // stay.
                same->role = role;
            }
            continue;
        }
        // parts[1] is not trimmed first; the regex already allows surrounding spaces.
        const QRegularExpressionMatch m = typeRe.match(parts[1]);
        // Read only after a successful fieldTypeFromName, since the failing branch never returns.
        FieldType type;
        if (!m.hasMatch() || !fieldTypeFromName(m.captured(1), &type))
            badCatalogue(provider, QStringLiteral("bad field type in '%1'").arg(group));
        // Only text fields carry a width: "BZ:text" becomes width 20, "BZ:text(40)" width 40, any
        // other type has 0, and "F1:float(8)" is fatal.
        int size = 0;
        if (type == FieldType::Text)
            size = m.captured(2).isEmpty() ? 20 : m.captured(2).toInt(); // unspecified text width is 20
        else if (!m.captured(2).isEmpty())
            badCatalogue(provider, QStringLiteral("width on a non-text field in '%1'").arg(group));
        // Each name becomes its own field with the shared type, width and role, spelled as written
        // here.
        for (const QString &name : names) {
            // Aggregate initialisation in the member order name, type, size, role; fieldsFromTable
            // and columnsOf rely on the same order.
            ProviderField field{name, type, size, role};
            const auto same = existing(name);
            // Replacing in place keeps the earlier position, so a redeclared schema column stays
            // where the table put it and the field order still follows the schema.
            if (same != fields.end())
                *same = field;
            else
                fields.push_back(field);
        }
    }
    // The seed list is taken by value, so the result of columnsOf is consumed and returned with
    // the changes applied.
    return fields;
}

// Declared fields of a provider over a table whose columns only the schema knows: the
// row identifier (primary key, autonumber or ID column) identifies, the rest is data. A
// table without any of these is identified by all its columns, as for undeclared fields.
std::vector<ProviderField> fieldsFromTable(const TableDef &table)
{
    // A declared primary key decides alone (names compared case-insensitively). Without one,
    // autonumber columns and a column named ID identify: columns ID, MC with no primary key give
    // ID identity and MC data.
    auto isIdentity = [&](const ColumnDef &c) {
        if (!table.primaryKey.isEmpty())
            return table.primaryKey.contains(c.name, Qt::CaseInsensitive);
        return c.type == FieldType::AutoInc || c.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    };
    // If no column qualifies, as in a table with only MC and BZ, every column becomes identity.
    const bool anyIdentity = std::any_of(table.columns.begin(), table.columns.end(), isIdentity);
    std::vector<ProviderField> fields;
    for (const ColumnDef &c : table.columns) {
        const bool identity = !anyIdentity || isIdentity(c);
        // Width only for text columns, matching the convention of parseFields.
        fields.push_back({c.name, c.type, c.type == FieldType::Text ? c.width : 0,
                          identity ? UpdateRole::Identity : UpdateRole::Data});
    }
    return fields;
}

// Every column of a table as a data field.
std::vector<ProviderField> columnsOf(const TableDef &table)
{
    // Every column starts as data, so "@" texts must name their identity columns themselves, as
    // kMasterKey and kLineKey do.
    std::vector<ProviderField> fields;
    for (const ColumnDef &c : table.columns)
        fields.push_back({c.name, c.type, c.type == FieldType::Text ? c.width : 0, UpdateRole::Data});
    return fields;
}

// The built catalogue: every ProviderDef in build order plus two index pairs into it.
struct Catalogue {
    // Main rows in mainEntries order, then report rows; it is never changed after building, so
    // stored indexes and returned pointers stay valid.
    std::vector<ProviderDef> all;
    // Slot 0 is the main module, slot 1 the report module; uniqueness is checked per slot, so one
    // name may exist in both.
    QHash<QString, int> byName[2];    // lower-case name -> index, per module
    // Same layout as byName, keyed by the lower-cased dataset name.
    QHash<QString, int> byDataset[2]; // lower-case dataset -> index, per module
};

// Exception table first; otherwise the first character is dropped: "pCgshzb" gives "Cgshzb".
QString datasetFor(Module module, const QString &provider)
{
    for (const DatasetException &e : kDatasetExceptions)
        if (e.module == module && provider == QLatin1String(e.provider))
            return QString::fromLatin1(e.dataset);
    return provider.mid(1);
}

Catalogue buildCatalogue()
{
    // Runs once, from catalogue(); any qFatal here ends the process before the static exists.
    Catalogue c;
    // Total count is known up front, so all is allocated once.
    c.all.reserve(mainEntries().size() + kReportProviders.size());
    for (const Entry &e : mainEntries()) {
        ProviderDef def;
        def.name = QString::fromLatin1(e.name);
        def.dataset = datasetFor(Module::Main, def.name);
        def.module = Module::Main;
        // dspAccounts is the only system-connection provider; every other main provider uses the
        // account connection.
        def.connection = def.name == QLatin1String("dspAccounts") ? Connection::System : Connection::Account;
        def.defaultSql = e.sql;
        // "*": when the schema has no table for the default SQL, fields stay empty and nothing
        // aborts.
        if (e.fields == QLatin1String("*")) {
            // Left empty when the schema lacks the table; the catalogue tests report that.
            if (const TableDef *table = findTable(Database::Account, updateTargetTable(e.sql)))
                def.fields = fieldsFromTable(*table);
        } else if (e.fields.startsWith(QLatin1Char('@'))) {
            // "@" requires the table, so a missing one is fatal, unlike "*".
            const TableDef *table = findTable(Database::Account, updateTargetTable(e.sql));
            if (!table)
                badCatalogue(def.name, QStringLiteral("no table for '@'"));
            // mid(1) removes the "@", so "@; ID::identity" is parsed as "; ID::identity" over all
            // columns as data fields.
            def.fields = parseFields(def.name, e.fields.mid(1), columnsOf(*table));
        } else {
            // Plain text, including "", which yields no groups and therefore no fields.
            def.fields = parseFields(def.name, e.fields);
        }
        // Exact-case name match; the loop runs to the end, so a later matching row would win.
        for (const UpdateModeException &m : kUpdateModes)
            if (def.name == QLatin1String(m.provider))
                def.updateMode = m.mode;
        c.all.push_back(std::move(def));
    }
    // Report providers get only name, dataset, module and the shared default SQL; no fields or
    // update mode are set.
    for (const char *name : kReportProviders) {
        ProviderDef def;
        def.name = QString::fromLatin1(name);
        def.dataset = datasetFor(Module::Report, def.name);
        def.module = Module::Report;
        def.defaultSql = QString::fromLatin1(kReportDefaultSql);
        c.all.push_back(std::move(def));
    }
    // Indexes are filled only after all rows are pushed, using each row's position in all.
    for (int i = 0; i < int(c.all.size()); ++i) {
        const ProviderDef &def = c.all[i];
        // Any module other than Main goes to slot 1.
        const int m = def.module == Module::Main ? 0 : 1;
        const QString name = def.name.toLower();
        const QString dataset = def.dataset.toLower();
        // Keys are lower-cased, so "pKh" and "PKH" collide; a duplicate dataset, including one
        // from the exception table, is fatal too.
        if (c.byName[m].contains(name))
            badCatalogue(def.name, QStringLiteral("duplicate provider name"));
        if (c.byDataset[m].contains(dataset))
            badCatalogue(def.name, QStringLiteral("duplicate dataset name"));
        // Both keys point to the same index, so lookup by name or by dataset returns the same
        // ProviderDef.
        c.byName[m].insert(name, i);
        c.byDataset[m].insert(dataset, i);
    }
    return c;
}

const Catalogue &catalogue()
{
    // A function-local static is initialised once, even if several threads call this at the same
    // time.
    static const Catalogue c = buildCatalogue(); // thread-safe one-time initialisation
    return c;
}

// Lower-cases the key so lookups ignore case; the returned pointer points into the static vector
// and is valid for the rest of the program.
const ProviderDef *lookup(const QHash<QString, int> &index, const QString &key)
{
    const auto it = index.constFind(key.toLower());
    return it == index.constEnd() ? nullptr : &catalogue().all[*it];
}

} // namespace

// Main providers in mainEntries order, followed by report providers in kReportProviders order.
const std::vector<ProviderDef> &providers()
{
    return catalogue().all;
}

// findProvider(Module::Main, "PCGSH") finds pCgsh; nullptr when the name is not in that module.
const ProviderDef *findProvider(Module module, const QString &name)
{
    return lookup(catalogue().byName[module == Module::Main ? 0 : 1], name);
}

// findProviderByDataset(Module::Main, "baoxiu") finds pWy_ZHBX through the dataset exception.
const ProviderDef *findProviderByDataset(Module module, const QString &dataset)
{
    return lookup(catalogue().byDataset[module == Module::Main ? 0 : 1], dataset);
}

// Linear, case-insensitive scan returning the first match; nullptr when there is none, always the
// case for report providers, which have no fields.
const ProviderField *findField(const ProviderDef &provider, const QString &name)
{
    for (const ProviderField &f : provider.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace zq::schema
