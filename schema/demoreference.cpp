// The demo company's larger reference data, generated from small tables of names so that the
// lists have a realistic size: partners across the country, a department tree, staff with
// photos, and a catalogue of a few hundred items in a three-level category tree.

#include "schema/demoreference.h"

#include "schema/demosql.h"
#include "schema/tables_builder.h"

#include <QDate>
#include <QVariant>
#include <array>
#include <cmath>

namespace zq::schema
{

namespace
{

using detail::insert;
using detail::money;
using detail::u;

// ---- partners ----

struct City {
    // Written as the customer's DQID. Cities use areas 1 to 8, and 6 to 8 are the areas inserted
    // at the start of appendPartners.
    int area;
    const char *name;
    // Latin initials that open the partner's S1 key. The key is cut to five letters, so a
    // three-letter value such as SJZ leaves room for only two more.
    const char *initials;
    const char *phoneCode;
    const char *street;
    const char *postCode;
};

// Customers and suppliers pick a city with a stride modulo this size, so a city serves several
// partners. Staff addresses use only the first two entries.
const City kCities[] = {
    {1, "杭州", "HZ", "0571", "杭州市滨江区江南大道", "310051"},
    {1, "余杭", "YH", "0571", "杭州市余杭区临平大道", "311100"},
    {2, "上海", "SH", "021", "上海市闵行区七莘路", "201101"},
    {2, "苏州", "SZ", "0512", "苏州市工业园区星湖街", "215021"},
    {2, "南京", "NJ", "025", "南京市江宁区天元中路", "211100"},
    {2, "宁波", "NB", "0574", "宁波市鄞州区天童南路", "315100"},
    {2, "无锡", "WX", "0510", "无锡市新吴区长江路", "214028"},
    {2, "合肥", "HF", "0551", "合肥市蜀山区长江西路", "230031"},
    {3, "广州", "GZ", "020", "广州市白云区机场路", "510405"},
    {3, "深圳", "SZ", "0755", "深圳市宝安区宝源路", "518101"},
    {3, "佛山", "FS", "0757", "佛山市顺德区大良凤翔路", "528300"},
    {3, "厦门", "XM", "0592", "厦门市湖里区枋湖路", "361009"},
    {4, "北京", "BJ", "010", "北京市丰台区南四环西路", "100070"},
    {4, "天津", "TJ", "022", "天津市西青区中北大道", "300380"},
    {4, "石家庄", "SJZ", "0311", "石家庄市桥西区中华南大街", "050051"},
    {4, "济南", "JN", "0531", "济南市槐荫区经十路", "250022"},
    {5, "成都", "CD", "028", "成都市武侯区武青南路", "610041"},
    {5, "重庆", "CQ", "023", "重庆市九龙坡区科园一路", "400039"},
    {5, "昆明", "KM", "0871", "昆明市官渡区春城路", "650200"},
    {6, "武汉", "WH", "027", "武汉市汉阳区龙阳大道", "430050"},
    {6, "长沙", "CS", "0731", "长沙市雨花区万家丽中路", "410007"},
    {6, "郑州", "ZZ", "0371", "郑州市管城区航海东路", "450016"},
    {7, "沈阳", "SY", "024", "沈阳市铁西区北二路", "110021"},
    {7, "哈尔滨", "HEB", "0451", "哈尔滨市南岗区长江路", "150090"},
    {7, "长春", "CC", "0431", "长春市朝阳区工农大路", "130021"},
    {8, "西安", "XA", "029", "西安市雁塔区科技路", "710075"},
    {8, "兰州", "LZ", "0931", "兰州市城关区东岗西路", "730000"},
};

struct Word {
    const char *text;
    const char *initials;
};

// Customers take these names one each in order, and suppliers walk them backwards, so each name
// appears once among customers and at most once among suppliers.
const Word kTradeNames[] = {
    {"金诚", "JC"}, {"永盛", "YS"}, {"恒通", "HT"}, {"鑫达", "XD"}, {"宏运", "HY"}, {"瑞丰", "RF"},
    {"嘉信", "JX"}, {"华益", "HY"}, {"天成", "TC"}, {"利民", "LM"}, {"昌隆", "CL"}, {"德顺", "DS"},
    {"兴旺", "XW"}, {"博远", "BY"}, {"安达", "AD"}, {"振华", "ZH"}, {"中联", "ZL"}, {"新亚", "XY"},
    {"众诚", "ZC"}, {"海天", "HT"}, {"同创", "TC"}, {"鸿基", "HJ"}, {"富源", "FY"}, {"祥和", "XH"},
    {"开元", "KY"}, {"盛达", "SD"}, {"金桥", "JQ"}, {"万通", "WT"}, {"建联", "JL"}, {"立信", "LX"},
};

// Both trade lists are picked by index modulo their size, so the six customer trades and the eight
// supplier trades repeat in cycles.
const Word kCustomerTrades[] = {{"五金", "WJ"}, {"机电", "JD"}, {"建材", "JC"},
                                {"工具", "GJ"}, {"电器", "DQ"}, {"工贸", "GM"}};
const Word kSupplierTrades[] = {{"钢铁", "GT"}, {"电机", "DJ"}, {"塑胶", "SJ"}, {"包装", "BZ"},
                                {"五金", "WJ"}, {"轴承", "ZC"}, {"电子", "DZ"}, {"紧固件", "JGJ"}};

const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
const char *const kGivenNames[] = {"建华", "志强", "丽娟", "海燕", "国栋", "晓东", "春梅", "永红",
                                   "文杰", "秀英", "明辉", "雪峰", "桂兰", "伟民", "静怡", "德胜"};

const char *const kBanks[] = {"中国工商银行", "中国农业银行", "中国银行", "中国建设银行",
                              "交通银行",     "招商银行",     "兴业银行", "浦发银行"};

// Combines the two name tables with different strides: i = 0 gives surname 0 with given name 3,
// and i = 1 gives surname 7 with given name 8. Because 7 and 20 share no factor, twenty
// consecutive i give twenty different surnames.
QString contact(int i)
{
    return u(kSurnames[(i * 7) % std::size(kSurnames)]) +
           u(kGivenNames[(i * 5 + 3) % std::size(kGivenNames)]);
}

// Returns count pseudo-random decimal digits that depend only on seed. The seed is spread by a
// multiplication, and then each digit comes from the high bits of a 64-bit linear congruential
// step, because the low bits of such a step repeat with short periods. The unsigned arithmetic
// wraps modulo 2^64.
QString digits(qint64 seed, int count)
{
    QString d;
    quint64 x = quint64(seed) * 2654435761u + 12345u;
    for (int i = 0; i < count; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        d += QChar(u'0' + int((x >> 33) % 10));
    }
    // A leading zero becomes 8, so the generated numbers never start with 0 after their prefix. A
    // count of 0 yields an empty string, which is left as is.
    if (d.startsWith(QLatin1Char('0')))
        d[0] = QLatin1Char('8');
    return d;
}

// Writes the three extra areas, then 30 customers with ids 9 to 38 and codes K009 to K038, then 20
// suppliers with ids 7 to 26 and codes G007 to G026. Each value depends only on the loop index and
// the tables above, so the rows come out the same every run.
void appendPartners(QStringList &out)
{
    // Areas beyond the five of the core data.
    for (const auto &[id, name] :
         {std::pair{6, "华中片区"}, std::pair{7, "东北片区"}, std::pair{8, "西北片区"}})
        insert(out, QStringLiteral("DQ"), {QStringLiteral("ID"), QStringLiteral("MC")}, {id, u(name)});

    // The values in the customer insert below follow this column order one for one.
    const QStringList khColumns{"ID",   "BH",   "MC",  "QC",   "DQID", "LXR",  "DH",   "CZ", "DZ", "YB",
                                "KHYH", "YHZH", "NSH", "QCJE", "YXJE", "QMJE", "XYED", "ZT", "S1"};
    const int customers = int(std::size(kTradeNames));
    for (int i = 0; i < customers; ++i) {
        // Uses a stride of 11 over 27 cities: i = 0 takes city 2 and i = 1 takes city 13. Since 11
        // and 27 are coprime, the first 27 customers get 27 different cities and i = 27 repeats
        // the city of i = 0.
        const City &city = kCities[(i * 11 + 2) % std::size(kCities)];
        const Word &name = kTradeNames[i];
        const Word &trade = kCustomerTrades[i % std::size(kCustomerTrades)];
        // The id is padded to three digits for the code, so id 9 gives K009.
        const int id = 9 + i;
        // Phone and fax share the city's dialling code, but their eight digits are seeded by id
        // and by id + 500, so the two numbers differ.
        const QString phone = QString::fromLatin1(city.phoneCode) + QLatin1Char('-') + digits(id, 8);
        // Every third customer (i = 0, 3, 6, ...) opens at zero. The others get 2000 to 49999; for
        // example, i = 1 gives 3715 % 48000 + 2000 = 5715. The same value is written to both QCJE
        // and QMJE.
        const double opening = (i % 3 == 0) ? 0.0 : double((i * 3715) % 48000 + 2000);
        // Only i = 4, 11, 18 and 25 get a 5000 advance.
        const double prepaid = (i % 7 == 4) ? 5000.0 : 0.0;
        // XYED steps through 20000 to 100000 with i % 5. S1 joins the city, name and trade
        // initials and keeps five letters; for example, i = 0 gives SH + JC + WJ, which is cut to
        // SHJCW.
        insert(
            out, QStringLiteral("KH"), khColumns,
            {id, QStringLiteral("K%1").arg(id, 3, 10, QLatin1Char('0')),
             u(city.name) + u(name.text) + u(trade.text),
             u(city.name) + QStringLiteral("市") + u(name.text) + u(trade.text) + QStringLiteral("有限公司"),
             city.area, contact(i), phone,
             QString::fromLatin1(city.phoneCode) + QLatin1Char('-') + digits(id + 500, 8),
             u(city.street) + QString::number(10 + (i * 37) % 900) + QStringLiteral(" 号"),
             QString::fromLatin1(city.postCode),
             u(kBanks[i % std::size(kBanks)]) + u(city.name) + QStringLiteral("分行"), digits(id * 31, 16),
             QStringLiteral("91") + digits(id * 17, 16), opening, prepaid, opening,
             double(((i % 5) + 1) * 20000), i == 17, // one customer no longer in use
             (QString::fromLatin1(city.initials) + QString::fromLatin1(name.initials) +
              QString::fromLatin1(trade.initials))
                 .left(5)});
    }

    // Same layout as the customer columns, without the area and credit-limit columns.
    const QStringList gysColumns{"ID",   "BH",   "MC",  "QC",   "LXR",  "DH",   "CZ", "DZ", "YB",
                                 "KHYH", "YHZH", "NSH", "QCJE", "YXJE", "QMJE", "ZT", "S1"};
    for (int i = 0; i < 20; ++i) {
        // Uses a stride of 5 starting at city 1, so i = 0 takes city 1 and i = 1 takes city 6.
        const City &city = kCities[(i * 5 + 1) % std::size(kCities)];
        // Walks the trade names from the end: i = 0 takes name 29 and i = 19 takes name 10.
        const Word &name = kTradeNames[(std::size(kTradeNames) - 1 - i) % std::size(kTradeNames)];
        const Word &trade = kSupplierTrades[i % std::size(kSupplierTrades)];
        const int id = 7 + i;
        // Suppliers with i = 1, 5, 9, 13 and 17 open at zero. The rest get (i * 2917) % 36000 +
        // 1500; for example, i = 2 gives 7334.
        const double opening = (i % 4 == 1) ? 0.0 : double((i * 2917) % 36000 + 1500);
        // Contacts use contact(i + 40), and phone and fax are seeded by id + 900 and id + 1300,
        // away from the customers' seeds of 9 to 38 and 509 to 538. Every supplier has no advance
        // and ZT false.
        insert(out, QStringLiteral("GYS"), gysColumns,
               {id, QStringLiteral("G%1").arg(id, 3, 10, QLatin1Char('0')),
                u(city.name) + u(name.text) + u(trade.text),
                u(city.name) + QStringLiteral("市") + u(name.text) + u(trade.text) +
                    QStringLiteral("制品有限公司"),
                contact(i + 40), QString::fromLatin1(city.phoneCode) + QLatin1Char('-') + digits(id + 900, 8),
                QString::fromLatin1(city.phoneCode) + QLatin1Char('-') + digits(id + 1300, 8),
                u(city.street) + QString::number(8 + (i * 53) % 700) + QStringLiteral(" 号"),
                QString::fromLatin1(city.postCode),
                u(kBanks[(i + 3) % std::size(kBanks)]) + u(city.name) + QStringLiteral("分行"),
                digits(id * 43, 16), QStringLiteral("91") + digits(id * 29, 16), opening, 0.0, opening, false,
                (QString::fromLatin1(city.initials) + QString::fromLatin1(name.initials) +
                 QString::fromLatin1(trade.initials))
                    .left(5)});
    }
}

// ---- organisation and staff ----

void appendOrganisation(QStringList &out)
{
    // Departments below the core ones (never below 销售部 4, whose scope the sales group uses).
    struct Dept {
        int id;
        int parent;
        const char *name;
    };
    // Where a parent is also in this list, it comes before its children: 10 before 22 and 23, and
    // 19 before 20 and 21.
    const Dept depts[] = {{10, 8, "装配班组"},   {11, 8, "机加工班组"},  {12, 8, "质检组"},
                          {13, 3, "国内采购组"}, {14, 3, "外协组"},      {15, 7, "原料仓管组"},
                          {16, 7, "成品仓管组"}, {17, 2, "成本核算组"},  {18, 9, "行政后勤组"},
                          {19, 0, "研发部"},     {20, 19, "电气设计组"}, {21, 19, "结构设计组"},
                          {22, 10, "装配一线"},  {23, 10, "装配二线"}};
    // Every department is written with ZT false.
    for (const Dept &d : depts)
        insert(out, QStringLiteral("BM"), {"ID", "ParentCode", "MC", "ZT"},
               {d.id, d.parent, u(d.name), false});

    // Adds four stores with ids 4 to 7, XH equal to the id, and F1 = 7 on each.
    insert(out, QStringLiteral("CK"), {"ID", "XH", "MC", "WZ", "BZ", "F1"},
           {4, 4, u("配件仓"), u("厂区三号库"), u("标准件及配件"), 7});
    insert(out, QStringLiteral("CK"), {"ID", "XH", "MC", "WZ", "BZ", "F1"},
           {5, 5, u("包材仓"), u("厂区三号库"), u("包装材料"), 7});
    insert(out, QStringLiteral("CK"), {"ID", "XH", "MC", "WZ", "BZ", "F1"},
           {6, 6, u("退货仓"), u("厂区二号库"), u("退货待检"), 7});
    insert(out, QStringLiteral("CK"), {"ID", "XH", "MC", "WZ", "BZ", "F1"},
           {7, 7, u("上海中转仓"), u("上海市嘉定区物流园"), u("华东发货"), 7});
    // Adds two workshops with ids 4 and 5.
    insert(out, QStringLiteral("CJ"), {"ID", "XH", "MC", "WZ", "BZ"},
           {4, 4, u("注塑车间"), u("厂区三号楼"), u("机壳注塑")});
    insert(out, QStringLiteral("CJ"), {"ID", "XH", "MC", "WZ", "BZ"},
           {5, 5, u("喷涂车间"), u("厂区三号楼"), u("机壳喷涂")});

    struct Person {
        const char *name;
        const char *initials;
        bool female;
    };
    // The people get ids 13 to 40 in list order. The initials go to S1, and the flag picks 女 or 男
    // for XB.
    const Person people[] = {{"郑海波", "ZHB", false}, {"冯丽娜", "FLN", true},  {"蒋志刚", "JZG", false},
                             {"韩雪", "HX", true},     {"曹振宇", "CZY", false}, {"彭晓燕", "PXY", true},
                             {"曾凡军", "ZFJ", false}, {"谢婷婷", "XTT", true},  {"邓建平", "DJP", false},
                             {"许佳", "XJ", true},     {"宋立新", "SLX", false}, {"唐敏", "TM", true},
                             {"董国强", "DGQ", false}, {"袁媛", "YY", true},     {"潘伟", "PW", false},
                             {"杜春燕", "DCY", true},  {"程鹏", "CP", false},    {"魏小红", "WXH", true},
                             {"吕洪涛", "LHT", false}, {"丁慧", "DH", true},     {"沈家豪", "SJH", false},
                             {"姜丽", "JL", true},     {"范志远", "FZY", false}, {"钟秀兰", "ZXL", true},
                             {"汪军", "WJ", false},    {"田甜", "TT", true},     {"任建军", "RJJ", false},
                             {"严晓峰", "YXF", false}};
    // Each person takes the post at i modulo the 14 posts, so the list wraps and i = 0 and i = 14
    // share the first post. The sales posts are the last two, so i = 12, 13, 26 and 27 are sales
    // staff, and i = 26 is also the one marked as left.
    struct Post {
        int dept;
        int kind; // YGLB
        const char *title;
        double wage;
        int pay; // 1 monthly, 2 piece rate
        bool sales;
    };
    // The sales posts use departments 5 and 6, which do not appear in the list above.
    const Post posts[] = {{22, 3, "装配工", 2600, 2, false},     {11, 3, "车工", 3200, 2, false},
                          {12, 3, "质检员", 3000, 1, false},     {13, 1, "采购员", 3800, 1, false},
                          {14, 1, "外协专员", 3600, 1, false},   {15, 4, "仓管员", 2800, 1, false},
                          {16, 4, "仓管员", 2800, 1, false},     {17, 1, "成本会计", 4200, 1, false},
                          {18, 4, "司机", 3000, 1, false},       {19, 1, "研发经理", 9000, 1, false},
                          {20, 1, "电气工程师", 7000, 1, false}, {21, 1, "结构工程师", 7200, 1, false},
                          {5, 2, "销售代表", 4000, 1, true},     {6, 2, "销售代表", 4000, 1, true}};
    // 本科 appears twice, so it is chosen when i % 6 is 0 or 5.
    const char *const education[] = {"本科", "大专", "高中", "中专", "硕士", "本科"};
    const char *const homes[] = {"浙江杭州", "浙江绍兴", "安徽安庆", "江西上饶",
                                 "河南周口", "四川达州", "湖南衡阳"};
    const QStringList ygColumns{"ID",    "BH", "XM", "XB", "BMID", "YGLBID", "ZW",   "CSRQ",
                                "XL",    "DH", "ZZ", "JG", "RZRQ", "JSFF",   "JBGZ", "LZ",
                                "YWYBZ", "S1", "HF", "CB", "MZ",   "ZZMM",   "PYXS", "MOVEPHONE"};
    const int count = int(std::size(people));
    for (int i = 0; i < count; ++i) {
        const Person &p = people[i];
        const Post &post = posts[i % std::size(posts)];
        const int id = 13 + i;
        // Birth dates fall 2000 to 10999 days after the base date: i = 0 gives 2000 days and i = 1
        // gives 2641.
        const QDate born = QDate(1970, 1, 1).addDays(i * 641 % 9000 + 2000);
        // Join dates lie 0 to 5199 days after their base date; for example, i = 2 gives 526.
        const QDate joined = QDate(2004, 3, 1).addDays(i * 263 % 5200);
        // BH is the id padded to four digits (13 gives 0013). The office phone ends in the id
        // padded to two digits and the mobile in the id padded to four. The wage adds 0, 150, 300
        // or 450 by i % 4, and piece-rate posts (pay 2) are marked 合同工.
        insert(out, QStringLiteral("YG"), ygColumns,
               {id,
                QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')),
                u(p.name),
                p.female ? u("女") : u("男"),
                post.dept,
                post.kind,
                u(post.title),
                born.toString(Qt::ISODate),
                u(education[i % std::size(education)]),
                QStringLiteral("0571-888123%1").arg(id, 2, 10, QLatin1Char('0')),
                u(kCities[i % 2].street) + QString::number(100 + i * 7) + QStringLiteral(" 号"),
                u(homes[i % std::size(homes)]),
                joined.toString(Qt::ISODate),
                post.pay,
                post.wage + (i % 4) * 150.0,
                i == 26, // one has left
                post.sales,
                QString::fromLatin1(p.initials),
                i % 5 != 3,
                i % 3 != 0,
                u("汉族"),
                i % 6 == 0 ? u("中共党员") : u("群众"),
                post.pay == 2 ? u("合同工") : u("正式员工"),
                QStringLiteral("1390571%1").arg(id, 4, 10, QLatin1Char('0'))});
    }

    // Photos for a dozen of the staff (core and new).
    const std::pair<int, bool> photos[] = {{1, false}, {2, true},  {4, true},   {6, false},
                                           {7, true},  {9, false}, {13, false}, {14, true},
                                           {16, true}, {18, true}, {20, true},  {22, false}};
    // Picture ids count up from 1 in table order, one per entry.
    int pictId = 1;
    // The employee id is also the portrait's seed, which picks its colours. The bool becomes
    // demoPortraitPng's female flag, which adds long side hair.
    for (const auto &[employee, female] : photos) {
        insert(out, QStringLiteral("yg_pict"), {"ID", "YGID", "Ext", "pict"},
               {pictId, employee, QStringLiteral(".png"), demoPortraitPng(employee, female)});
        ++pictId;
    }
}

// ---- catalogue ----

struct Category {
    // A child's code is its parent's code with one more digit (121 under 12, 211 under 21).
    // topLevel relies on this to find the branch.
    int code;
    int parent;
    const char *name;
    const char *group; // HPLB remark
};

// Each entry is written both as a Pub_ItemType row and as an HPLB row under the same number.
const Category kCategories[] = {
    {15, 1, "塑料及橡胶件", "原材料"},   {16, 1, "有色金属", "原材料"},   {121, 12, "电机", "原材料"},
    {122, 12, "开关及控制件", "原材料"}, {123, 12, "线材", "原材料"},     {141, 14, "螺钉", "原材料"},
    {142, 14, "螺母", "原材料"},         {143, 14, "垫圈", "原材料"},     {144, 14, "轴承", "原材料"},
    {211, 21, "电钻类", "产成品"},       {212, 21, "磨切类", "产成品"},   {23, 2, "气动工具", "产成品"},
    {24, 2, "园林工具", "产成品"},       {32, 3, "劳保用品", "外购商品"}, {33, 3, "测量工具", "外购商品"},
};

// Every spec of a template becomes its own item, so a template with five specs yields five
// consecutive ids and codes.
struct ItemTemplate {
    int category;
    const char *name;
    const char *initials;
    const char *unit;
    // This is the cost of the first spec; each later spec adds 22 percent of this price.
    double price;
    std::initializer_list<const char *> specs;
};

const ItemTemplate kItems[] = {
    {11,
     "冷轧钢板",
     "LZGB",
     "千克",
     5.2,
     {"0.5mm×1250mm", "0.8mm×1250mm", "1.2mm×1250mm", "1.5mm×1250mm", "2.0mm×1250mm"}},
    {11, "热轧钢板", "RZGB", "千克", 4.6, {"3mm", "4mm", "6mm", "8mm", "10mm"}},
    {11, "圆钢", "YG", "千克", 4.8, {"Φ10mm", "Φ12mm", "Φ16mm", "Φ25mm", "Φ30mm"}},
    {11, "角钢", "JG", "千克", 4.5, {"L25×3", "L30×3", "L40×4", "L50×5"}},
    {11, "镀锌钢管", "DXGG", "米", 15, {"DN15", "DN20", "DN25", "DN32"}},
    {16, "铜排", "TP", "千克", 68, {"3×30mm", "4×40mm", "5×50mm"}},
    {16, "铝板", "LB", "千克", 24, {"1mm", "2mm", "3mm"}},
    {16, "漆包铜线", "QBTX", "千克", 75, {"0.3mm", "0.5mm", "0.8mm", "1.0mm"}},
    {121, "单相串激电机", "DXCJD", "台", 70, {"220V 350W", "220V 600W", "220V 1000W", "220V 1200W"}},
    {121, "直流电机", "ZLDJ", "台", 35, {"12V 775型", "18V 550型", "21V 795型"}},
    {121, "无刷电机", "WSDJ", "台", 120, {"18V BL40", "21V BL55"}},
    {122, "调速开关", "TSKG", "个", 6.5, {"FA2-4/1BEK", "FA2-10/2BEK", "FA2-16/2BEK"}},
    {122, "正反转开关", "ZFZKG", "个", 4.2, {"KR-1", "KR-2"}},
    {122, "锂电保护板", "LDBHB", "块", 18, {"3串", "5串", "10串"}},
    {122, "电容", "DR", "个", 0.8, {"0.1μF", "0.22μF", "0.47μF"}},
    {123, "电源线", "DYX", "根", 3.5, {"2m 双芯", "3m 双芯", "2m 三芯"}},
    {123, "硅胶线", "GJX", "米", 1.2, {"18AWG", "20AWG", "22AWG"}},
    {13, "彩色纸盒", "CSZH", "个", 2.8, {"电锤用", "角磨用", "手电钻用", "充电钻用"}},
    {13, "瓦楞纸箱", "WLZX", "个", 4.5, {"三层 40×30×30cm", "五层 50×40×35cm"}},
    {13, "吹塑工具箱", "CSGJX", "个", 12, {"充电钻用", "角磨用"}},
    {13, "气泡膜", "QPM", "卷", 35, {"宽50cm", "宽100cm"}},
    {13, "说明书", "SMS", "张", 0.3, {"电钻", "电锤", "角磨"}},
    {141, "十字槽盘头螺钉", "SZCPT", "千只", 18, {"M3×8", "M3×10", "M4×16", "M4×20", "M5×12", "M5×20"}},
    {141, "自攻螺钉", "ZGLD", "千只", 12, {"ST2.9×9.5", "ST3.5×13", "ST4.2×16"}},
    {141, "内六角螺钉", "NLJLD", "千只", 45, {"M5×16", "M6×20", "M8×25"}},
    {142, "六角螺母", "LJLM", "千只", 15, {"M4", "M5", "M6", "M8", "M10"}},
    {142, "法兰螺母", "FLLM", "千只", 28, {"M5", "M6", "M8"}},
    {143, "平垫圈", "PDQ", "千只", 6, {"Φ4", "Φ5", "Φ6", "Φ8"}},
    {143, "弹簧垫圈", "THDQ", "千只", 8, {"Φ4", "Φ5", "Φ6", "Φ8"}},
    {144, "深沟球轴承", "SGQZC", "个", 2.2, {"608-2RS", "626-2RS", "6000-2RS", "6002-2RS", "6202-2RS"}},
    {144, "滚针轴承", "GZZC", "个", 1.6, {"HK0808", "HK1010", "HK1212"}},
    {15, "机壳", "JK", "套", 15, {"电钻用", "电锤用", "角磨用"}},
    {15, "O型密封圈", "OXMFQ", "个", 0.15, {"10×1.5", "15×2", "20×2"}},
    {15, "橡胶手柄", "XJSB", "个", 3.5, {"电锤用", "角磨用"}},
    {211, "冲击电钻", "CJDZ", "台", 95, {"HD-10 450W", "HD-13 650W", "HD-13 710W"}},
    {211, "充电式电钻", "CDSDZ", "台", 145, {"HD-16V 锂电", "HD-20V 锂电", "HD-20V 无刷"}},
    {211, "电锤", "DC", "台", 180, {"HD-20 600W", "HD-24 750W", "HD-28 900W", "HD-32 1100W"}},
    {212, "角向磨光机", "JXMGJ", "台", 85, {"HD-100 850W", "HD-125 1000W", "HD-150 1400W"}},
    {212, "型材切割机", "XCQGJ", "台", 320, {"HD-355 2000W", "HD-355 2400W"}},
    {212, "直向砂轮机", "ZXSLJ", "台", 110, {"HD-25 400W", "HD-40 500W"}},
    {22, "活动扳手", "HDBS", "把", 12, {"150mm", "200mm", "300mm", "375mm"}},
    {22, "钢丝钳", "GSQ", "把", 9, {"160mm", "180mm"}},
    {22, "尖嘴钳", "JZQ", "把", 8, {"150mm", "160mm", "200mm"}},
    {22, "羊角锤", "YJC", "把", 14, {"0.25kg", "0.5kg", "0.75kg"}},
    {22, "内六角扳手", "NLJBS", "套", 11, {"9件套 公制", "9件套 英制"}},
    {22, "螺丝刀", "LSD", "把", 3.2, {"一字 3×75mm", "一字 5×100mm", "十字 PH1×75mm", "十字 PH2×100mm"}},
    {23, "气动扳手", "QDBS", "台", 180, {"1/2英寸", "3/4英寸"}},
    {23, "气钉枪", "QDQ", "把", 85, {"F30", "1022J", "ST64"}},
    {23, "气动打磨机", "QDDMJ", "台", 75, {"3英寸", "6英寸"}},
    {24, "修枝剪", "XZJ", "把", 18, {"8英寸", "10英寸"}},
    {24, "电动绿篱机", "DDLLJ", "台", 210, {"550W", "710W"}},
    {24, "电动割草机", "DDGCJ", "台", 460, {"1400W", "1800W"}},
    {31,
     "麻花钻头",
     "MHZT",
     "盒",
     8.5,
     {"Φ3mm 10支装", "Φ4mm 10支装", "Φ5mm 10支装", "Φ8mm 5支装", "Φ10mm 5支装"}},
    {31, "电锤钻头", "DCZT", "支", 6.5, {"SDS Φ6×110mm", "SDS Φ8×160mm", "SDS Φ10×210mm", "SDS Φ16×350mm"}},
    {31, "切割片", "QGP", "片", 1.5, {"105×1.0×16mm", "125×1.2×22mm", "355×3×25.4mm"}},
    {31, "百叶片", "BYP", "片", 1.8, {"100mm 60目", "100mm 80目", "100mm 120目"}},
    {31, "碳刷", "TS", "对", 1.2, {"CB-203", "CB-303", "CB-417"}},
    {32, "劳保手套", "LBST", "双", 1.5, {"棉纱 600g", "浸胶", "丁腈"}},
    {32, "护目镜", "HMJ", "副", 6, {"防冲击", "防雾"}},
    {32, "安全帽", "AQM", "顶", 15, {"ABS 红色", "ABS 黄色", "ABS 白色"}},
    {32, "耳塞", "ES", "副", 0.6, {"泡棉", "硅胶"}},
    {33, "钢卷尺", "GJC", "把", 6, {"3m", "5m", "7.5m"}},
    {33, "游标卡尺", "YBKC", "把", 45, {"0-150mm", "0-200mm", "0-300mm"}},
    {33, "水平尺", "SPC", "把", 18, {"300mm", "600mm"}},
    {33, "数显卡尺", "SXKC", "把", 120, {"0-150mm", "0-200mm"}},
};

// Code prefix and kind of a category's items by its top-level branch.
int topLevel(int category)
{
    // Strips digits until one is left: 144 becomes 14 and then 1, 23 becomes 2, and 3 stays 3.
    while (category >= 10)
        category /= 10;
    return category;
}

// Writes the categories and extra units, then one HP row per template spec with ids from 31
// upward. It adds a stock row for each item with opening stock, and ends with a statement that
// flags all items as in use.
void appendCatalogue(QStringList &out)
{
    for (const Category &c : kCategories) {
        // Pub_ItemType gets the parent and ZT false, and HPLB gets the group as its remark.
        insert(out, QStringLiteral("Pub_ItemType"), {"ItemType", "TypeName", "ParentCode", "ZT"},
               {c.code, u(c.name), c.parent, false});
        insert(out, QStringLiteral("HPLB"), {"ID", "MC", "BZ"}, {c.code, u(c.name), u(c.group)});
    }
    for (const char *unit : {"根", "把", "盒", "支", "片", "千只", "次", "块", "张", "对", "双", "副", "顶"})
        insert(out, QStringLiteral("CYJSDW"), {"MC"}, {u(unit)});

    const QStringList hpColumns{
        "ID",    "BH",   "HPLBID", "PM", "GG", "DW",   "HPHSFFID",   "HPSXID",    "JJ",      "JJJ", "JQJ",
        "QCJQJ", "QCJE", "SX",     "XX", "ZT", "ITMP", "IsMaterial", "IsProduct", "BARCODE", "S1",  "XZBZ"};
    // Codes continue the core data's series: A015…, B010…, C007….
    int next[4] = {0, 15, 10, 7};
    // Index 0 is never used, because every category in the templates lies in branch 1, 2 or 3.
    const char prefix[4] = {' ', 'A', 'B', 'C'};
    // Item ids rise by one per spec across all templates, so they stay consecutive from one
    // template to the next.
    int id = 31;
    for (const ItemTemplate &t : kItems) {
        const int top = topLevel(t.category);
        // k counts the specs of the current template from 0.
        int k = 0;
        for (const char *spec : t.specs) {
            // A base of 5.2 gives 5.2, 6.344 and 7.488 for k = 0, 1 and 2 before money is applied.
            const double cost = money(t.price * (1.0 + 0.22 * k));
            // Raw materials (branch 1) are priced 15 percent above cost, and all other items 32
            // percent above.
            const double sales = money(cost * (top == 1 ? 1.15 : 1.32));
            // Items priced at 50 or more, or counted in 台, get small stock limits.
            const bool counted = t.price >= 50 || QByteArray(t.unit) == "台";
            // The minimum is 5, 10, 15 or 20 for those items and 50 to 250 in steps of 50
            // otherwise. The upper limit written below is ten times the minimum. For example, id
            // 31 gives 50 + 1 × 50 = 100.
            const double minimum = counted ? 5 + (id % 4) * 5 : 50 + (id % 5) * 50;
            // The opening quantity is the minimum times 1 to 6, or zero when the id is a multiple
            // of 9: id 31 gives 100 × 2 = 200, and id 36 gives 0.
            const double opening = (id % 9 == 0) ? 0 : minimum * (1 + id % 6); // some items run out
            // next[top] is read before it is advanced, so each branch hands out its own run of
            // numbers, independent of the others and of the item id.
            const QString code = QStringLiteral("%1%2")
                                     .arg(QLatin1Char(prefix[top]))
                                     .arg(next[top]++, 3, 10, QLatin1Char('0'));
            // QCJE is the opening quantity times cost. IsMaterial and IsProduct follow branches 1
            // and 2, so branch 3 items are neither. Raw materials get a null barcode; the others
            // get 69012346 plus the id padded to five digits.
            insert(out, QStringLiteral("HP"), hpColumns,
                   {id,
                    code,
                    t.category,
                    u(t.name),
                    u(spec),
                    u(t.unit),
                    1,
                    1,
                    cost,
                    sales,
                    cost,
                    cost,
                    money(opening * cost),
                    minimum,
                    minimum * 10,
                    true, // in use
                    0,
                    top == 1,
                    top == 2,
                    top == 1 ? QVariant()
                             : QVariant(QStringLiteral("69012346%1").arg(id, 5, 10, QLatin1Char('0'))),
                    QString::fromLatin1(t.initials),
                    false});
            // Items that open at zero get no HPKC row.
            if (opening > 0) {
                // Materials in the raw-material store (small parts in the parts store), products
                // in the finished-goods store, bought-in goods in the shop.
                int store = top == 2   ? 2
                            : top == 3 ? 3
                                       : (t.category / 10 == 14 ? 4
                                          : t.category == 13    ? 5
                                                                : 1);
                // Store choice: branch 2 goes to store 2 and branch 3 to store 3. In branch 1,
                // categories 141 to 144 (the code divided by 10 gives 14) go to store 4, category
                // 13 goes to store 5, and the rest go to store 1. QCS and JCS both start at the
                // opening quantity.
                insert(out, QStringLiteral("HPKC"), {"CKID", "HPID", "QCS", "JCS"},
                       {store, id, opening, opening});
            }
            ++id;
            ++k;
        }
    }
    // Every demo item is in use: the item windows show the flag and the pickers of the
    // documents offer only items in use (the core rows are written with it cleared).
    out << QStringLiteral("UPDATE HP SET ZT = 1");
}

// ---- finance code lists ----

void appendFinance(QStringList &out)
{
    // Adds accounts 4 to 6. YHL is true for 4 and 5; account 6 has YHL false with a null bank and
    // number. Each account opens and closes at the same balance.
    const QStringList zh{"ID", "MC", "YHL", "KHYH", "YHZH", "QCJE", "QMJE", "ITMP"};
    insert(out, QStringLiteral("ZH"), zh,
           {4, u("农行结算户"), true, u("中国农业银行杭州城西支行"), QStringLiteral("19035101040012345"),
            42000.0, 42000.0, 0});
    insert(out, QStringLiteral("ZH"), zh,
           {5, u("微信收款"), true, u("财付通"), QVariant(), 3500.0, 3500.0, 0});
    insert(out, QStringLiteral("ZH"), zh,
           {6, u("门市备用金"), false, QVariant(), QVariant(), 2000.0, 2000.0, 0});
    // Payment methods 6 to 8 point through ZHID at accounts 5, 2 and 6; accounts 5 and 6 are the
    // ones just written.
    for (const auto &[id, name, account] :
         {std::tuple{6, "微信支付", 5}, std::tuple{7, "商业承兑汇票", 2}, std::tuple{8, "门市现金", 6}})
        insert(out, QStringLiteral("SFKFS"), {"ID", "MC", "ZHID"}, {id, u(name), account});

    struct Kind {
        int id;
        const char *code;
        const char *name;
        bool income;
        const char *note;
    };
    // Codes 104 and 105 have income set, and 208 to 212 are expenses. A note whose first character
    // is the terminator is written as null.
    const Kind kinds[] = {
        {11, "104", "租金收入", true, "门市转租"},     {12, "105", "政府补贴", true, ""},
        {13, "208", "广告费", false, "展会及宣传"},    {14, "209", "维修费", false, "设备维修"},
        {15, "210", "通讯费", false, "电话及网络"},    {16, "211", "培训费", false, ""},
        {17, "212", "保险费", false, "财产及车辆保险"}};
    for (const Kind &k : kinds)
        insert(out, QStringLiteral("SRZCLB"), {"ID", "BH", "MC", "SRL", "BZ"},
               {k.id, QString::fromLatin1(k.code), u(k.name), k.income,
                *k.note ? QVariant(u(k.note)) : QVariant()});

    // Adds stock-change kinds 6 to 10. RKL is true for the inbound ones, and only 借出归还 sets THBZ.
    for (const auto &[id, name, in, back] :
         {std::tuple{6, "盘盈入库", true, false}, std::tuple{7, "盘亏出库", false, false},
          std::tuple{8, "领用出库", false, false}, std::tuple{9, "委外退回", true, false},
          std::tuple{10, "借出归还", true, true}})
        insert(out, QStringLiteral("QTKCBDLX"), {"ID", "MC", "RKL", "THBZ"}, {id, u(name), in, back});
}

// ---- portrait PNG ----

quint32 crc32(const QByteArray &data)
{
    // This is the bitwise CRC that PNG chunks end with: it starts from all ones, folds in each
    // byte low bit first, and inverts at the end. 0u - (crc & 1u) is all ones when the low bit is
    // set and zero otherwise, so the polynomial is XORed in without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the value most significant byte first, the order PNG uses for lengths, sizes and CRCs.
void appendBigEndian(QByteArray &out, quint32 v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// Frames one chunk: the length counts the data only, and the CRC covers the type and data but not
// the length. An empty data block, as for IEND, gives length 0.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    appendBigEndian(out, quint32(data.size()));
    // Copies exactly four bytes, so the type name must have four characters.
    QByteArray body(type, 4);
    body += data;
    out += body;
    appendBigEndian(out, crc32(body));
    return out;
}

} // namespace

// Renders a head-and-shoulders figure into raw RGB rows, compresses them and wraps them in IHDR,
// IDAT and IEND chunks to form a complete PNG. The seed picks the ground, hair and clothing
// colours, and female adds side hair.
QByteArray demoPortraitPng(int seed, bool female)
{
    // Drawn on a 72 x 90 plan at twice that size, each pixel the mean of 3 x 3 samples, so the
    // edges are smooth when the dialog scales the photo.
    constexpr int Scale = 2;
    constexpr int Samples = 3;
    // The image is 144 by 180 pixels.
    constexpr int W = 72 * Scale;
    constexpr int H = 90 * Scale;
    struct Rgb {
        int r, g, b;
    };
    const Rgb grounds[] = {{96, 140, 200},  {120, 170, 140}, {200, 150, 110},
                           {150, 130, 190}, {90, 160, 170},  {190, 120, 140}};
    // The seed picks the ground by seed % 6, the hair by seed % 3 and the clothing by seed % 2, so
    // nearby ids look different.
    const Rgb ground = grounds[seed % std::size(grounds)];
    const Rgb skin{242, 214, 190};
    const Rgb hair = seed % 3 == 0 ? Rgb{70, 50, 40} : Rgb{35, 30, 30};
    const Rgb cloth = seed % 2 ? Rgb{50, 60, 90} : Rgb{70, 70, 75};
    const Rgb collar{245, 245, 245};
    // The colour at a point of the plan.
    const auto colourAt = [&](double x, double y) {
        // The arguments are plan coordinates, and dx is the distance from the vertical centre line
        // at x = 36.
        const double dx = x - 36.0;
        // Soft vertical shading of the ground.
        const int shade = int(y / 6);
        Rgb c{std::max(0, ground.r - shade), std::max(0, ground.g - shade), std::max(0, ground.b - shade)};
        // Each shape is an ellipse test where a value of 1 or less means inside. The body is
        // centred at y = 96 with radius 30, below the plan's bottom edge, so only its cap from y =
        // 66 down shows. The head is centred at (36, 38) with radii 15 and 18.
        const double body = (dx * dx) / (30.0 * 30.0) + ((y - 96.0) * (y - 96.0)) / (30.0 * 30.0);
        const double head = (dx * dx) / (15.0 * 15.0) + ((y - 38.0) * (y - 38.0)) / (18.0 * 18.0);
        const double hairTop = (dx * dx) / (17.0 * 17.0) + ((y - 33.0) * (y - 33.0)) / (18.0 * 18.0);
        const bool longHair = female && std::abs(dx) < 19 && y > 30 && y < 66 && std::abs(dx) > 11;
        // Later tests overwrite earlier ones, so the order sets what lies on top: ground, then
        // body and collar, long hair, neck, crown and face.
        if (body <= 1.0)
            c = (std::abs(dx) < 6 && y < 76) ? collar : cloth;
        if (longHair)
            c = hair;
        if (std::abs(dx) < 6 && y > 50 && y < 64)
            c = skin; // neck
        // The crown counts only above y = 30 and the face only from y = 27, so in the band from 27
        // to 30 the face, tested last, covers the crown.
        if (hairTop <= 1.0 && y < 30)
            c = hair;
        if (head <= 1.0 && y >= 27)
            c = skin;
        return c;
    };
    QByteArray raw;
    // Each row is one filter byte plus three bytes per pixel, so the buffer holds 180 × 433 =
    // 77940 bytes.
    raw.reserve(H * (1 + W * 3));
    for (int y = 0; y < H; ++y) {
        raw += char(0); // filter: none
        for (int x = 0; x < W; ++x) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    // Samples sit at the centres of a 3 × 3 grid inside the pixel and are divided
                    // by Scale to reach plan coordinates. For pixel x = 0, they fall at 1/12, 1/4
                    // and 5/12 of a plan unit.
                    const Rgb c =
                        colourAt((x + (sx + 0.5) / Samples) / Scale, (y + (sy + 0.5) / Samples) / Scale);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            constexpr int n = Samples * Samples;
            // Adding n / 2 = 4 before dividing by 9 rounds the mean to the nearest value. The
            // result stays within 0 to 255 because each sample does.
            raw += char((r + n / 2) / n);
            raw += char((g + n / 2) / n);
            raw += char((b + n / 2) / n);
        }
    }
    // The fixed PNG signature. Its length is passed so that QByteArray takes all eight bytes.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    // Width and height in pixels, 144 and 180.
    appendBigEndian(header, W);
    appendBigEndian(header, H);
    header += char(8); // bit depth
    header += char(2); // colour type: RGB
    header += char(0); // compression
    header += char(0); // filter
    header += char(0); // no interlace
    png += chunk("IHDR", header);
    // qCompress gives a zlib stream behind a four-byte length, which PNG does not want.
    png += chunk("IDAT", qCompress(raw, 9).mid(4));
    png += chunk("IEND", {});
    return png;
}

// ---- HR history ----

// A few HR events of two employees, so the history pages of the employee dialog show rows.
void appendHrHistory(QStringList &out)
{
    const struct {
        int id;
        // employee is the staff id, and code repeats it padded to four digits, in the same format
        // as the staff codes written above.
        int employee;
        const char *code, *name, *dept, *from, *to, *school, *place, *course, *certificate;
    } training[] = {
        {
            1,
            4,
            "0004",
            "王丽",
            "销售一部",
            "2019-04-08",
            "2019-04-12",
            "杭州商务培训中心",
            "杭州市西湖区",
            "销售技巧课程",
            "",
        },
        {2, 4, "0004", "王丽", "销售一部", "2021-09-13", "2021-09-24", "浙江大学继续教育学院", "杭州市西湖区",
         "基础课程", "毕业证"},
        {3, 8, "0008", "赵国庆", "仓储部", "2018-06-04", "2018-06-08", "市安全生产培训站", "杭州市余杭区",
         "基础课程", "驾驶证"},
    };
    // The certificate is written as null when its string is empty, as it is in the first row.
    for (const auto &t : training)
        insert(out, QStringLiteral("Rs_PX"),
               {"ID", "F_empID", "F_EmpCode", "F_EmpName", "F_EmpDept", "F_fromDate", "F_toDate", "F_name",
                "F_address", "F_kecheng", "F_zhengshu"},
               {t.id, t.employee, u(t.code), u(t.name), u(t.dept), u(t.from), u(t.to), u(t.school),
                u(t.place), u(t.course), *t.certificate ? QVariant(u(t.certificate)) : QVariant()});
    // The reward, transfer and appraisal rows concern employees 4 and 8, the same two as the
    // training rows.
    insert(out, QStringLiteral("Rs_JC"),
           {"ID", "F_empID", "F_code", "F_name", "F_dept", "F_Xm", "F_Lx", "F_PZemp", "F_JCdate", "F_Memo1"},
           {1, 4, u("0004"), u("王丽"), u("销售一部"), u("年度销售标兵"), u("奖励"), u("陈建国"),
            u("2022-01-10"), u("全年销售额居部门第一")});
    insert(out, QStringLiteral("Rs_DD"),
           {"ID", "F_empID", "F_code", "F_name", "F_OLDdept", "F_OLDduty", "F_NewDept", "F_NewDuty",
            "F_PZemp", "F_DDdate", "F_Memo1"},
           {1, 8, u("0008"), u("赵国庆"), u("生产部"), u("班组长"), u("仓储部"), u("仓库主管"), u("陈建国"),
            u("2012-03-01"), u("仓储部扩编")});
    // F_KHcj is a number, while every other value in this row is text.
    insert(out, QStringLiteral("Rs_KH"),
           {"ID", "F_empID", "F_code", "F_name", "F_dept", "F_KHdate", "F_KHtype", "F_KHcj", "F_KHdj",
            "F_PJemp", "F_Memo1"},
           {1, 4, u("0004"), u("王丽"), u("销售一部"), u("2023-12-28"), u("年度考评"), 92, u("优秀"),
            u("张伟"), u("客户维护到位，回款及时")});
}

// Appends the parts in a fixed order, so the statement list is the same each time. The catalogue's
// closing UPDATE comes after all its item rows and before the finance rows.
void appendDemoReferenceData(QStringList &out)
{
    appendPartners(out);
    appendOrganisation(out);
    appendCatalogue(out);
    appendFinance(out);
    appendHrHistory(out);
}

} // namespace zq::schema
