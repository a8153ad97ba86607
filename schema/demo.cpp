// The demo account set's company: a small machinery and hardware maker and trader with its
// reference data, so that every window has something to show.

#include "schema/demodocuments.h"
#include "schema/demoreference.h"
#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "schema/tables_builder.h"

#include <stdexcept>

namespace zq::schema
{

namespace
{

using detail::sqlText;

// Rows are written as "v1|v2|...", in the order of `columns`. Each value is quoted or not
// by its column's type in the schema; "~" stands for NULL.
void insertRows(QStringList &out, const char *table, const char *columns, const QStringList &rows)
{
    // Looks up the table in the Account database's schema. A name the schema does not know ends
    // the whole build with std::logic_error, so demo rows cannot drift away from the table
    // definitions unnoticed.
    const TableDef *def = findTable(Database::Account, QString::fromLatin1(table));
    if (!def)
        throw std::logic_error(std::string("demo data for unknown table ") + table);
    // The column list is split on commas with empty parts dropped, and each name is trimmed before
    // lookup, so "ID, MC" and "ID,MC," both give the same two columns.
    const QStringList cols = QString::fromLatin1(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<const ColumnDef *> colDefs;
    QStringList names;
    for (const QString &c : cols) {
        // Each column is resolved against the table definition. The INSERT uses the definition's
        // own spelling (cd->name), and colDefs keeps the column types in the order in which the
        // values will arrive.
        const ColumnDef *cd = def->column(c.trimmed());
        if (!cd)
            throw std::logic_error("demo data for unknown column " + c.toStdString());
        colDefs.push_back(cd);
        names << cd->name;
    }
    for (const QString &row : rows) {
        // Splitting keeps empty parts, so "a||b" has three values with an empty middle one. The
        // value count must equal the column count exactly, otherwise the build throws and names
        // the row.
        const QStringList values = row.split(QLatin1Char('|'));
        if (values.size() != cols.size())
            throw std::logic_error("demo row with wrong value count: " + row.toStdString());
        QStringList sql;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString v = values.at(i).trimmed();
            // The value is written according to the column's schema type. Text, memo, date and
            // date-time values are quoted through sqlText; every other type is written as given,
            // so numeric values must already be valid SQL literals. "~" becomes NULL in both
            // cases. An empty value becomes NULL only in unquoted columns, while a quoted column
            // gets an empty string.
            switch (colDefs[size_t(i)]->type) {
            case FieldType::Text:
            case FieldType::Memo:
            case FieldType::Date:
            case FieldType::DateTime:
                sql << (v == QLatin1String("~") ? QStringLiteral("NULL") : sqlText(v));
                break;
            default:
                sql << (v.isEmpty() || v == QLatin1String("~") ? QStringLiteral("NULL") : v);
                break;
            }
        }
        // Produces one INSERT per row, appended to out in input order, using the table name as the
        // definition spells it.
        out << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(def->name, names.join(QLatin1String(", ")), sql.join(QLatin1String(", ")));
    }
}

// Overload for brace lists of string literals. Each row is read as UTF-8, because the rows carry
// Chinese text, and is then handled by the overload above.
void insertRows(QStringList &out, const char *table, const char *columns,
                std::initializer_list<const char *> rows)
{
    QStringList list;
    for (const char *row : rows)
        list << QString::fromUtf8(row);
    insertRows(out, table, columns, list);
}

} // namespace

// The company name written into CompanyInfo by the update below.
QString demoCompanyName()
{
    return QStringLiteral("杭州恒达机电有限公司");
}

// The file name written to fExportModalFile in the CompanyInfo update below.
QString demoPrintTemplateFile()
{
    return QStringLiteral("打印模板.xlsx");
}

// Builds the demo account set as a list of SQL statements. Each table comes after the tables whose
// IDs its rows use. The reference-data and purchase-document calls at the end run last, because
// they use the suppliers, items, warehouses and accounts written here.
QStringList demoAccountStatements()
{
    QStringList out;

    // Updates the existing company row of account 1 instead of inserting one. The first arg call
    // fills %1 to %5 with quoted texts. The second arg call fills %6, the lowest marker still
    // left, with kDemoPrintTemplateRows.
    out << QStringLiteral(
               "UPDATE CompanyInfo SET fCompanyName = %1, fLawMan = %2, fAddress = %3, fWhich = '310012',"
               " fTel = '0571-88812345', fPostCode = '0571-88812346', fHomePage = 'office@hengda-jd.cn',"
               " fEnglishName = 'Hangzhou Hengda Electromechanical Co., Ltd.', fBank = %4,"
               " fBankAccount = '1202020109900012345', fTaxAccout = '330106704201234',"
               " fExportModalFile = %5, fExportModalRow = %6"
               " WHERE fAccountID = 1")
               .arg(sqlText(demoCompanyName()), sqlText(QStringLiteral("陈建国")),
                    sqlText(QStringLiteral("杭州市西湖区文三路 388 号")),
                    sqlText(QStringLiteral("中国工商银行杭州文三路支行")), sqlText(demoPrintTemplateFile()))
               .arg(kDemoPrintTemplateRows);

    // Regions
    insertRows(out, "DQ", "ID,MC", {"1|本地", "2|华东", "3|华南", "4|华北", "5|西南"});

    // Departments: the administrator's 总经办 (1) is already there.
    insertRows(out, "BM", "ID,ParentCode,MC,ZT",
               {"2|0|财务部|0", "3|0|采购部|0", "4|0|销售部|0", "5|4|销售一部|0", "6|4|销售二部|0",
                "7|0|仓储部|0", "8|0|生产部|0", "9|0|人事行政部|0"});

    // The YG rows below use BMID values 1 to 9 and YGLBID values 1 to 4. These are the department
    // IDs (the existing 1 plus those written above) and the IDs written here.
    insertRows(out, "YGLB", "ID,MC", {"1|管理人员", "2|销售人员", "3|生产工人", "4|后勤人员"});

    // Every employee row carries 24 values, one for each listed column. The birth and entry dates
    // are quoted or left bare according to their column types, like every other value.
    insertRows(
        out, "YG",
        "ID,BH,XM,XB,BMID,YGLBID,ZW,CSRQ,XL,DH,ZZ,JG,RZRQ,JSFF,JBGZ,LZ,YWYBZ,S1,HF,CB,MZ,ZZMM,PYXS,MOVEPHONE",
        {"1|0001|陈建国|男|1|1|总经理|1968-03-12|硕士|0571-88812345|杭州市西湖区|浙江杭州|2001-05-08|1|12000|"
         "0|0|CJG|1|1|汉族|中共党员|正式员工|13905710001",
         "2|0002|林晓梅|女|2|1|部门经理|1979-07-21|本科|0571-88812350|杭州市拱墅区|浙江绍兴|2003-02-17|1|"
         "6500|0|0|LXM|1|1|汉族|群众|正式员工|13905710002",
         "3|0003|周海涛|男|3|1|部门经理|1975-11-02|大专|0571-88812351|杭州市下城区|浙江宁波|2002-09-01|1|"
         "6000|0|0|ZHT|1|1|汉族|群众|正式员工|13905710003",
         "4|0004|王丽|女|5|2|销售代表|1985-04-15|本科|0571-88812352|杭州市江干区|安徽黄山|2008-03-10|1|4000|"
         "0|1|WL|1|0|汉族|共青团员|正式员工|13905710004",
         "5|0005|李强|男|5|2|销售代表|1983-09-30|大专|0571-88812353|杭州市滨江区|江苏苏州|2007-06-18|1|4000|"
         "0|1|LQ|1|1|汉族|群众|正式员工|13905710005",
         "6|0006|张伟|男|6|2|销售主管|1980-01-08|本科|0571-88812354|杭州市上城区|浙江温州|2005-08-22|1|5000|"
         "0|1|ZW|1|1|汉族|群众|正式员工|13905710006",
         "7|0007|刘芳|女|2|1|会计|1986-12-19|本科|0571-88812355|杭州市西湖区|浙江湖州|2009-07-01|1|4500|0|0|"
         "LF|1|0|汉族|群众|正式员工|13905710007",
         "8|0008|赵国庆|男|7|4|仓库主管|1978-10-01|高中|0571-88812356|杭州市余杭区|浙江杭州|2004-04-12|1|"
         "3800|0|0|ZGQ|1|1|汉族|群众|正式员工|13905710008",
         "9|0009|孙明|男|8|1|生产经理|1976-06-06|大专|0571-88812357|杭州市萧山区|江西九江|2003-11-03|1|6000|"
         "0|0|SM|1|1|汉族|中共党员|正式员工|13905710009",
         "10|0010|马小军|男|8|3|装配工|1990-02-14|中专|0571-88812358|杭州市萧山区|河南信阳|2010-03-01|2|2200|"
         "0|0|MXJ|0|0|回族|群众|合同工|13905710010",
         "11|0011|黄燕|女|8|3|包装工|1992-08-08|高中|0571-88812359|杭州市萧山区|四川南充|2011-02-20|2|2000|0|"
         "0|HY|0|0|汉族|群众|合同工|13905710011",
         "12|0012|吴静|女|9|1|人事专员|1988-05-25|本科|0571-88812360|杭州市拱墅区|浙江金华|2010-09-13|1|4200|"
         "0|0|WJ|1|0|汉族|共青团员|正式员工|13905710012"});

    // Warehouses 1 to 3. Their IDs are the warehouse values that the purchase documents put into
    // CKID, and those documents also use further warehouse IDs.
    insertRows(out, "CK", "ID,XH,MC,WZ,BZ,F1",
               {"1|1|原料仓|厂区一号库|原材料及外购件|7", "2|2|成品仓|厂区二号库|产成品|7",
                "3|3|门市仓|文三路门市部|门市零售商品|4"});

    insertRows(out, "CJ", "ID,XH,MC,WZ,BZ",
               {"1|1|装配车间|厂区一号楼|电动工具装配", "2|2|机加工车间|厂区二号楼|零件加工",
                "3|3|包装车间|厂区一号楼|成品包装"});

    // Customer 8 has "~" in every contact and bank field, so those columns become NULL rather than
    // empty strings. Each other customer has a number in its own numeric columns.
    insertRows(
        out, "KH", "ID,BH,MC,QC,DQID,LXR,DH,CZ,DZ,YB,KHYH,YHZH,NSH,QCJE,YXJE,QMJE,XYED,ZT,S1",
        {"1|K001|华联五金|杭州华联五金贸易有限公司|1|方志明|0571-87651234|0571-87651235|杭州市上城区解放路 "
         "56 号|310009|中国银行杭州分行|3301234500011|330102123456789|12000|0|12000|50000|0|HLWJ",
         "2|K002|东方建材|上海东方建材市场经营部|2|钱文斌|021-64321234|021-64321235|上海市徐汇区漕溪路 120 "
         "号|200235|交通银行上海分行|3100123400022|310104123456789|8500|0|8500|30000|0|DFJC",
         "3|K003|南方机电|广州南方机电设备有限公司|3|梁永康|020-83451234|020-83451235|广州市越秀区东风中路 "
         "300 号|510030|招商银行广州分行|4401234500033|440104123456789|0|2000|0|40000|0|NFJD",
         "4|K004|京工工具|北京京工工具销售中心|4|高建华|010-62781234|010-62781235|北京市海淀区中关村大街 18 "
         "号|100080|中国建设银行北京分行|1101234500044|110108123456789|5600|0|5600|20000|0|JGGJ",
         "5|K005|蓉城五金|成都蓉城五金交电有限公司|5|何晓东|028-86651234|028-86651235|成都市锦江区春熙路 66 "
         "号|610021|中国农业银行成都分行|5101234500055|510104123456789|0|0|0|20000|0|RCWJ",
         "6|K006|宁波百利|宁波百利工贸有限公司|2|郑美华|0574-87361234|0574-87361235|宁波市海曙区中山西路 99 "
         "号|315010|宁波银行|3302234500066|330203123456789|3200|0|3200|30000|0|NBBL",
         "7|K007|杭州建工|杭州建工集团物资公司|1|沈国平|0571-85021234|0571-85021235|杭州市拱墅区湖墅南路 200 "
         "号|310005|中国工商银行杭州分行|1202020100077|330105123456789|0|0|0|100000|0|HZJG",
         "8|K008|门市散客|门市零售散客|1|~|~|~|~|~|~|~|~|0|0|0|0|0|MSSK"});

    // Suppliers 1 to 6. Their IDs are the supplier values of the purchase orders, receipts and
    // returns.
    insertRows(
        out, "GYS", "ID,BH,MC,QC,LXR,DH,CZ,DZ,YB,KHYH,YHZH,NSH,QCJE,YXJE,QMJE,ZT,S1",
        {"1|G001|宝钢物资|上海宝钢物资贸易有限公司|汪明|021-56781234|021-56781235|上海市宝山区牡丹江路 1800 "
         "号|201900|中国工商银行上海分行|1001234500011|310113223456789|15000|0|15000|0|BGWZ",
         "2|G002|华强电子|深圳华强电子元件有限公司|刘振宇|0755-83211234|0755-83211235|深圳市福田区华强北路 "
         "1002 号|518031|招商银行深圳分行|7551234500022|440304223456789|6800|0|6800|0|HQDZ",
         "3|G003|永康电机|永康市永盛电机厂|应国强|0579-87121234|0579-87121235|永康市经济开发区九鼎路 8 "
         "号|321300|中国农业银行永康支行|1981234500033|330784223456789|0|5000|0|0|YKDJ",
         "4|G004|杭州包装|杭州美华包装材料有限公司|许丽|0571-86901234|0571-86901235|杭州市余杭区临平工业园 5 "
         "号|311100|杭州银行|3301234500044|330110223456789|2300|0|2300|0|HZBZ",
         "5|G005|温州五金|温州市万利五金制品厂|潘建|0577-88561234|0577-88561235|温州市龙湾区永强大道 168 "
         "号|325024|温州银行|5771234500055|330303223456789|0|0|0|0|WZWJ",
         "6|G006|宁波轴承|宁波精工轴承有限公司|孙立|0574-86561234|0574-86561235|宁波市北仑区长江路 66 "
         "号|315800|宁波银行|3302234500066|330206223456789|4100|0|4100|0|NBZC"});

    // Item categories as a tree; the leaves are the categories items belong to. The item
    // groups (HPLB) carry the same numbers and names, so both the catalogue tree and the
    // item list's group join find every item.
    insertRows(out, "Pub_ItemType", "ItemType,TypeName,ParentCode,ZT",
               {"1|原材料|0|0", "2|产成品|0|0", "3|外购商品|0|0", "11|钢材|1|0", "12|电机及电子元件|1|0",
                "13|包装材料|1|0", "14|标准件|1|0", "21|电动工具|2|0", "22|手动工具|2|0", "31|五金配件|3|0"});
    // The HPLB IDs equal the leaf ItemType numbers above (11 to 31). They are the HPLBID values of
    // the HP rows below, so both lookups reach every item.
    insertRows(out, "HPLB", "ID,MC,BZ",
               {"11|钢材|原材料", "12|电机及电子元件|原材料", "13|包装材料|原材料", "14|标准件|原材料",
                "21|电动工具|产成品", "22|手动工具|产成品", "31|五金配件|外购商品"});

    // The HPHSFFID values of the HP rows below are 1 for goods and 2 for the single service item.
    insertRows(out, "HPHSFF", "ID,MC,LB",
               {"1|移动加权平均|1", "2|服务/劳务|2", "3|其它收入|3", "4|其它支出|4", "5|折扣|5"});

    // With a single column, each row is one bare value that is quoted or not according to MC's
    // type.
    insertRows(out, "CYJSDW", "MC", {"个", "件", "台", "套", "箱", "千克", "米", "卷"});

    // The price kinds 1 to 3 written here are the SJZLID values of the HPSJ rows further down.
    insertRows(out, "SJZL", "ID,XH,MC,BZ",
               {"1|1|批发价|经销商批发", "2|2|零售价|门市零售", "3|3|大客户价|年采购十万以上"});

    // Items 1 to 14 are in groups 11 to 14 with IsMaterial 1. Items 15 to 23 are in groups 21 and
    // 22 with IsProduct 1. Items 24 to 29 are in group 31. Only item 30 uses HPHSFFID 2 and HPSXID
    // 2. A "~" BARCODE gives NULL for the items that have none.
    insertRows(out, "HP",
               "ID,BH,HPLBID,PM,GG,DW,HPHSFFID,HPSXID,JJ,JJJ,JQJ,QCJQJ,QCJE,SX,XX,ZT,ITMP,IsMaterial,"
               "IsProduct,BARCODE,XZBZ",
               {"1|A001|11|冷轧钢板|1.0mm×1250mm|千克|1|1|5.2|5.0|5.1|5.1|0|500|5000|0|0|1|0|~|0",
                "2|A002|11|圆钢|Φ20mm|千克|1|1|4.8|4.6|4.7|4.7|0|300|3000|0|0|1|0|~|0",
                "3|A003|11|无缝钢管|Φ32×3mm|米|1|1|18.5|18.0|18.2|18.2|0|100|1000|0|0|1|0|~|0",
                "4|A004|12|单相串激电机|220V 500W|台|1|1|65|62|63.5|63.5|0|50|500|0|0|1|0|~|0",
                "5|A005|12|单相串激电机|220V 800W|台|1|1|85|82|83.5|83.5|0|50|500|0|0|1|0|~|0",
                "6|A006|12|调速开关|FA2-6/1BEK|个|1|1|6.5|6.2|6.3|6.3|0|200|2000|0|0|1|0|~|0",
                "7|A007|12|碳刷|6×9×15mm|套|1|1|1.2|1.1|1.15|1.15|0|500|5000|0|0|1|0|~|0",
                "8|A008|12|电源线|1.5m 双芯|根|1|1|3.5|3.4|3.45|3.45|0|300|3000|0|0|1|0|~|0",
                "9|A009|13|彩色纸盒|电钻用|个|1|1|2.8|2.6|2.7|2.7|0|500|5000|0|0|1|0|~|0",
                "10|A010|13|吹塑工具箱|电锤用|个|1|1|12|11.5|11.8|11.8|0|200|2000|0|0|1|0|~|0",
                "11|A011|13|瓦楞纸箱|五层 60×40×40cm|个|1|1|4.5|4.3|4.4|4.4|0|300|3000|0|0|1|0|~|0",
                "12|A012|14|深沟球轴承|6201-2RS|个|1|1|2.2|2.1|2.15|2.15|0|500|5000|0|0|1|0|~|0",
                "13|A013|14|十字槽盘头螺钉|M4×12|千只|1|1|18|17.5|17.8|17.8|0|20|200|0|0|1|0|~|0",
                "14|A014|14|齿轮|模数1 z=36|个|1|1|3.8|3.6|3.7|3.7|0|300|3000|0|0|1|0|~|0",
                "15|B001|21|冲击电钻|HD-13 500W|台|1|1|0|0|0|0|0|20|300|0|0|0|1|6901234500011|0",
                "16|B002|21|冲击电钻|HD-16 800W|台|1|1|0|0|0|0|0|20|300|0|0|0|1|6901234500028|0",
                "17|B003|21|电锤|HD-26 800W|台|1|1|0|0|0|0|0|10|200|0|0|0|1|6901234500035|0",
                "18|B004|21|角向磨光机|HD-100 710W|台|1|1|0|0|0|0|0|20|300|0|0|0|1|6901234500042|0",
                "19|B005|21|手电钻|HD-10 300W|台|1|1|0|0|0|0|0|30|400|0|0|0|1|6901234500059|0",
                "20|B006|21|充电式电钻|HD-12V 锂电|台|1|1|0|0|0|0|0|10|200|0|0|0|1|6901234500066|0",
                "21|B007|22|活动扳手|250mm|把|1|1|0|0|0|0|0|50|500|0|0|0|1|6901234500073|0",
                "22|B008|22|组合螺丝刀|32件套|套|1|1|0|0|0|0|0|30|300|0|0|0|1|6901234500080|0",
                "23|B009|22|钢丝钳|200mm|把|1|1|0|0|0|0|0|50|500|0|0|0|1|6901234500097|0",
                "24|C001|31|麻花钻头|Φ6mm 10支装|盒|1|1|8.5|8.2|8.3|8.3|0|50|500|0|0|0|0|6901234500103|0",
                "25|C002|31|冲击钻头|Φ10mm|支|1|1|3.2|3.0|3.1|3.1|0|100|1000|0|0|0|0|6901234500110|0",
                "26|C003|31|电锤钻头|SDS Φ12×160mm|支|1|1|6.5|6.2|6.3|6.3|0|100|1000|0|0|0|0|6901234500127|0",
                "27|C004|31|切割片|105×1.2×16mm|片|1|1|1.5|1.4|1.45|1.45|0|200|2000|0|0|0|0|6901234500134|0",
                "28|C005|31|砂轮片|100×6×16mm|片|1|1|2.2|2.1|2.15|2.15|0|200|2000|0|0|0|0|6901234500141|0",
                "29|C006|31|电工胶带|18mm×10m|卷|1|1|1.8|1.7|1.75|1.75|0|100|1000|0|0|0|0|6901234500158|0",
                "30|S001|31|送货服务费|市内|次|2|2|0|0|0|0|0|0|0|0|0|0|0|~|0"});

    // Each row holds price kind, item and price. Items 15 to 20 get all three kinds. Items 21 to
    // 29 get only kinds 1 and 2. Items 1 to 14 and 30 get none.
    insertRows(out, "HPSJ", "SJZLID,HPID,SJ",
               {"1|15|168", "2|15|198",  "3|15|158", "1|16|228", "2|16|268", "3|16|215",
                "1|17|380", "2|17|450",  "3|17|360", "1|18|175", "2|18|210", "3|18|165",
                "1|19|98",  "2|19|118",  "3|19|92",  "1|20|260", "2|20|320", "3|20|245",
                "1|21|28",  "2|21|35",   "1|22|45",  "2|22|58",  "1|23|22",  "2|23|29",
                "1|24|15",  "2|24|19.8", "1|25|5.5", "2|25|7",   "1|26|11",  "2|26|14",
                "1|27|2.5", "2|27|3.5",  "1|28|3.6", "2|28|4.8", "1|29|3",   "2|29|4"});

    // Cash and bank accounts, payment methods
    insertRows(out, "ZH", "ID,MC,YHL,KHYH,YHZH,QCJE,QMJE,ITMP",
               {"1|现金|0|~|~|8000|8000|0",
                "2|工行基本户|1|中国工商银行杭州文三路支行|1202020109900012345|256000|256000|0",
                "3|建行一般户|1|中国建设银行杭州西湖支行|33001618735059001234|85000|85000|0"});
    // The ZHID of each payment method points at one of the accounts 1 to 3 written just above.
    insertRows(out, "SFKFS", "ID,MC,ZHID",
               {"1|现金|1", "2|转帐支票|2", "3|电汇|2", "4|银行承兑汇票|3", "5|网上银行|2"});

    // Income and expense categories
    insertRows(out, "SRZCLB", "ID,BH,MC,SRL,BZ",
               {"1|101|利息收入|1|银行存款利息", "2|102|废料销售|1|边角料及废品", "3|103|其它收入|1|~",
                "4|201|办公费|0|文具、耗材", "5|202|差旅费|0|出差交通住宿", "6|203|水电费|0|~",
                "7|204|运输费|0|物流及快递", "8|205|业务招待费|0|~", "9|206|房租|0|厂房及门市租金",
                "10|207|其它支出|0|~"});

    // Other stock-change types
    insertRows(out, "QTKCBDLX", "ID,MC,RKL,THBZ",
               {"1|借出|0|1", "2|借入|1|1", "3|赠品出库|0|0", "4|报损出库|0|0", "5|样品入库|1|0"});

    // A sales group limited to the sales department and its windows.
    out << QStringLiteral("INSERT INTO AppUserGroup (gName, gMemo, bmid) VALUES (%1, '4', 4)")
               .arg(sqlText(QStringLiteral("销售组")));
    // The empty password value is quoted or turned into NULL according to uPassword's type, as
    // insertRows does. The gName must equal the group name inserted just above.
    insertRows(out, "AppUser", "ID,uCode,uName,uPassword,gName", {"2|XS01|王丽||销售组"});
    // The group name passed here must match the one written into AppUserGroup above, and that
    // group must already exist when this statement runs.
    out << grantNodesStatement(QStringLiteral("销售组"),
                               {QStringLiteral("mnuKh"), QStringLiteral("mnuHp"), QStringLiteral("mnuXsdd"),
                                QStringLiteral("N3"), QStringLiteral("mnuXskd"), QStringLiteral("mnuXsth"),
                                QStringLiteral("mnuXssk"), QStringLiteral("mnuXsBb"),
                                QStringLiteral("mnuBbKhXsHz"), QStringLiteral("mnuBbKhXsMx"),
                                QStringLiteral("mnuBbHpXsHz"), QStringLiteral("mnuBbHpXsMx"),
                                QStringLiteral("mnuKCBb"), QStringLiteral("mnuBbCkkcHz")});

    // The larger reference data: more partners, organisation, staff with photos and a few
    // hundred items, so every list has realistic rows to page through.
    appendDemoReferenceData(out);
    // Purchasing over the last two months, so the registers, pickers and stock have history.
    appendDemoPurchaseDocuments(out, QDate::currentDate());
    return out;
}

} // namespace zq::schema
