/*
 * Runs the session's ad hoc queries and server calls through the current TData. Most helpers
 * borrow a dataset from its temporary pool through PooledQuery, set the command text and
 * parameters, open it and read the first row or every row. The ID, bill-number and server-date
 * helpers call the main connection directly. The reference helpers build SQL from one static table
 * listing, for each master-data kind, its referencing tables and columns; the count, guard and
 * message helpers all share that table. Helpers that reuse a caller's dataset close it first when
 * it is active, then set their own command text.
 */
#include "client/data/datahelpers.h"

#include "client/data/data.h"
#include "client/data/texthelpers.h"
#include "platform/widgets/messageservice.h"

#include <QComboBox>
#include <QDate>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::dataset::FieldKind;

namespace zq::session
{

namespace
{

// Throws DataSetError while no TData exists, so every helper fails with an exception instead of
// dereferencing null.
TData &module()
{
    TData *d = TData::instance();
    if (!d)
        throw zq::dataset::DataSetError(QStringLiteral("数据模块尚未创建"));
    return *d;
}

// Closes a pooled dataset however the helper leaves.
class PooledQuery
{
public:
    // The destructor closes the borrowed dataset, which returns it to the pool's set of closed
    // datasets even when open() or the caller's reading throws.
    PooledQuery() : m_ds(AcquireTempDataSet()) {}
    ~PooledQuery()
    {
        if (m_ds.isActive())
            m_ds.close();
    }
    // Command text and parameters are both set on every use, so nothing left by the dataset's
    // previous borrower is reused.
    ClientDataSet &open(const QString &sql, const QVariantList &params)
    {
        m_ds.setCommandText(sql);
        m_ds.setParams(params);
        m_ds.open();
        return m_ds;
    }
    ClientDataSet &ds() { return m_ds; }

private:
    ClientDataSet &m_ds;
};

// Text columns give an empty string. Numeric and Boolean columns give the integer 0, not false.
// Date and any other column gives a null QVariant.
QVariant emptyValueOf(const Field &f)
{
    if (f.isTextual())
        return QString();
    if (f.isNumeric() || f.dataType() == zq::FieldType::Boolean)
        return 0;
    return QVariant();
}

} // namespace

ClientDataSet &AcquireTempDataSet()
{
    return module().acquireTempDataSet();
}

// Any std::exception becomes false, including the DataSetError thrown when no module exists. The
// dataset is closed only if execute() left it active, so it is free for the next borrower.
bool RunSql(const QString &sql, const QVariantList &params)
{
    try {
        ClientDataSet &ds = AcquireTempDataSet();
        ds.setCommandText(sql);
        ds.setParams(params);
        ds.execute();
        if (ds.isActive())
            ds.close();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool HasRows(const QString &sql, const QVariantList &params)
{
    PooledQuery q;
    return !q.open(sql, params).isEmpty();
}

// With no columns the result is a null QVariant. With columns but no row it is the empty value of
// column 0's type, so numeric callers get 0 rather than null.
QVariant QueryValue(const QString &sql, const QVariantList &params)
{
    PooledQuery q;
    ClientDataSet &ds = q.open(sql, params);
    if (ds.fieldCount() == 0)
        return QVariant();
    Field *f = ds.field(0);
    if (ds.isEmpty())
        return emptyValueOf(*f);
    ds.first();
    return f->value();
}

// Names and columns pair by position: with fieldList "JE;SL" and "select a, b, c", JE gets a and
// SL gets b, and c is ignored. edit() runs only when the target is not already editing, so a
// target in insert state stays there. When clearing, fields that are neither numeric nor text
// (dates, for example) keep their values.
bool QueryIntoFields(const QString &sql, ClientDataSet &target, const QString &fieldList, bool clearWhenEmpty)
{
    PooledQuery q;
    ClientDataSet &ds = q.open(sql, {});
    const QStringList names = fieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    auto ensureEditing = [&target] {
        if (!target.isEditing())
            target.edit();
    };
    if (!ds.isEmpty()) {
        ds.first();
        for (int i = 0; i < names.size() && i < ds.fieldCount(); ++i) {
            ensureEditing();
            target.fieldByName(names[i].trimmed()).setValue(ds.field(i)->value());
        }
        return true;
    }
    if (clearWhenEmpty) {
        for (const QString &n : names) {
            ensureEditing();
            Field &f = target.fieldByName(n.trimmed());
            if (f.isNumeric())
                f.setValue(0);
            else if (f.isTextual())
                f.setValue(QString());
        }
    }
    return false;
}

QString LookupItemTypeCode(const QString &typeName)
{
    PooledQuery q;
    ClientDataSet &ds = q.open(
        QStringLiteral(" select  ItemType from Pub_ItemType where TypeName = ") + QuotedStr(typeName), {});
    // Empty string when no Pub_ItemType row has that TypeName.
    return ds.isEmpty() || ds.fieldCount() == 0 ? QString() : ds.valueAt(0, 0).toString();
}

void FillListFromSql(QStringList &list, const QString &sql, ClientDataSet &dataSet)
{
    list.clear();
    if (dataSet.isActive())
        dataSet.close();
    dataSet.setCommandText(sql);
    dataSet.open();
    // Fetching everything first makes recordCount() cover the whole result before rows are copied.
    dataSet.fetchAll();
    if (dataSet.fieldCount() == 0)
        return;
    for (int row = 0; row < dataSet.recordCount(); ++row)
        list << dataSet.valueAt(row, 0).toString();
}

// DATE and DATETIME results are formatted. Any other result is taken as text and cut to its first
// 10 characters, so text starting with yyyy-MM-dd keeps just that part.
QString ServerDate()
{
    const QVariant v = module().cn().call(QStringLiteral("GetServerDate"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

qint64 AllocateId(const QString &table, const QString &column)
{
    // The server's answer goes through toLongLong(), so a result that is not a number gives 0.
    return module().cn().call(QStringLiteral("NextId"), {table, column}).toLongLong();
}

void NextId(const QString &table, ClientDataSet &target, const QString &column)
{
    // Only an inserting target gets an ID; in any other state nothing is allocated on the server.
    if (target.state() != ClientDataSet::State::Insert)
        return;
    target.fieldByName(column).setValue(AllocateId(table, column));
}

QString NextBillNo(const QString &prefix, const QString &dateText, const QString &counterName,
                   ClientDataSet *dataSet)
{
    // dateText is read as yyyy-MM-dd: characters 0-3 are the year and characters 5-6 the month.
    // The counter key is counterName followed by year and month, so each counter restarts every
    // month. A serial of 37 becomes prefix + year + month + "0037".
    const QString year = dateText.left(4);
    const QString month = dateText.mid(5, 2);
    const QString key = counterName + year + month;
    // The caller's dataset is only closed here; it takes no other part in the numbering.
    if (dataSet && dataSet->isActive())
        dataSet->close();
    const qint64 serial = module().cn().call(QStringLiteral("NextBillNo"), {key}).toLongLong();
    // At least four digits; past 9,999 in a month the serial grows a digit instead of being
    // cut to its last four, which would repeat the month's first numbers (and their IDs).
    return prefix + year + month + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

// Digits start at the first digit or comma; for "XS12345" that is index 2, giving 12345. A number
// containing no digit or comma leaves ok false and also throws ConversionError. So does a letter
// after the first digit.
qint64 BillNoToId(const QString &billNo)
{
    if (billNo.isEmpty()) {
        zq::widgets::messages().error(QStringLiteral("单号格式错误！"));
        return 0;
    }
    int start = -1;
    for (int i = 0; i < billNo.size(); ++i) {
        const QChar c = billNo[i];
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',')) {
            start = i;
            break;
        }
    }
    bool ok = false;
    const qint64 id = start < 0 ? 0 : billNo.mid(start).toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' 不是有效的单号").arg(billNo));
    return id;
}

QString StockQuantitySql(qint64 itemId, const QString &dateText, qint64 warehouseId)
{
    // Only the first 10 characters are parsed, so a trailing time is ignored. The date reaches the
    // SQL only through JetDate, never as the caller's raw text.
    const QDate date = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' 不是有效的日期").arg(dateText));
    // Item, warehouse and date select a range of the ledger's (HPID, CKID, RQ, Flag, SL)
    // index, which also holds what is summed: the table itself is not read.
    return QStringLiteral(" select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =") +
           QString::number(itemId) + QStringLiteral(" and RQ <= ") + JetDate(date) +
           QStringLiteral("  and CKID = ") + QString::number(warehouseId);
}

double StockQuantity(qint64 itemId, const QString &dateText, qint64 warehouseId, ClientDataSet *dataSet)
{
    const QString sql = StockQuantitySql(itemId, dateText, warehouseId);
    // Without a dataset the query runs on the pool through QueryValue. With one, the caller's
    // dataset is reused and closed both before and after; an empty result gives 0.
    if (!dataSet)
        return VarToFloat(QueryValue(sql));
    if (dataSet->isActive())
        dataSet->close();
    dataSet->setCommandText(sql);
    dataSet->setParams({});
    dataSet->open();
    const double qty = dataSet->isEmpty() ? 0.0 : VarToFloat(dataSet->valueAt(0, 0));
    dataSet->close();
    return qty;
}

namespace
{

// One referencing column: the table and column whose value is compared with the key.
struct ReferencePart {
    const char *table;
    const char *column;
    bool quoted; // the key is compared as text
};
// nameKeyed makes every part compare as quoted text, whatever the part's own quoted flag says.
struct ReferenceKind {
    const char *kind;
    std::initializer_list<ReferencePart> parts;
    const char *message;
    bool nameKeyed; // the key is a name, not an ID
};

const char *const kReferenced = "该数据已被引用,不能删除！";

const ReferenceKind kReferenceKinds[] = {
    {"HP", {{"CGSH", "hpid", false}, {"XSKD", "hpid", false}, {"KCPD", "hpid", false}}, kReferenced, false},
    {"HPLB", {{"HP", "hplbid", false}}, kReferenced, false},
    {"CUST", {{"XSKDZB", "khid", false}, {"XSTHZB", "khid", false}}, kReferenced, false},
    {"CK",
     {{"CGSHZB", "ckid", false},
      {"LLZB", "ckid", false},
      {"KCPDZB", "ckid", false},
      {"CKDBZB", "DCCID", false},
      {"CKDBZB", "DRCID", false}},
     "仓库可能被单据引用,不能删除！",
     false},
    {"PUR", {{"CGSHZB", "gysid", false}, {"CGTHZB", "gysid", false}}, kReferenced, false},
    {"ITEMTYPE", {{"hp", "hplbid", false}}, kReferenced, false},
    {"DEPT",
     {{"CK", "F1", false}, {"AppUserGroup", "gMemo", true}, {"YG", "bmid", false}},
     "部门可能被【仓库，员工，用户组】引用,不能删除！",
     false},
    {"YHZ", {{"AppUser", "gName", true}}, "用户组被【用户管理】引用,不能删除！", true},
    // Accounts, payment methods, income/expense categories and stock-change types are read by
    // the documents through inner joins: a deleted one would hide the documents using it.
    {"ZH",
     {{"CGSHZB", "ZHID", false},
      {"CGTHZB", "ZHID", false},
      {"CGFKZB", "ZHID", false},
      {"XSKDZB", "ZHID", false},
      {"XSTHZB", "ZHID", false},
      {"XSSKZB", "ZHID", false},
      {"LSKDZB", "ZHID", false},
      {"FYKZZB", "ZHID", false},
      {"QTSRZB", "ZHID", false},
      {"YHCKQK", "ZCZHID", false},
      {"YHCKQK", "ZRZHID", false},
      {"SFKFS", "ZHID", false}},
     kReferenced,
     false},
    {"SFKFS",
     {{"CGSHZB", "SFKFSID", false},
      {"CGTHZB", "SFKFSID", false},
      {"CGFKZB", "SFKFSID", false},
      {"XSKDZB", "SFKFSID", false},
      {"XSTHZB", "SFKFSID", false},
      {"XSSKZB", "SFKFSID", false},
      {"LSKDZB", "SFKFSID", false},
      {"FYKZZB", "SFKFSID", false},
      {"QTSRZB", "SFKFSID", false}},
     kReferenced,
     false},
    {"SRZCLB", {{"FYKZ", "SRZCLBID", false}, {"QTSR", "SRZCLBID", false}}, kReferenced, false},
    {"QTKCBDLX", {{"QTKCBDZB", "QTKCBDLXID", false}}, kReferenced, false},
};

// Linear, case-insensitive search of the table; the first matching kind wins.
const ReferenceKind *findKind(const QString &kind)
{
    for (const auto &k : kReferenceKinds)
        if (kind.compare(QLatin1String(k.kind), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// One select per referencing column of a kind, joined: counts for the check, rows for the guard.
QString referenceSql(const QString &kind, const QVariant &key, const char *select, const char *joiner)
{
    const ReferenceKind *k = findKind(kind);
    if (!k)
        return {};
    QStringList parts;
    // For kind "HPLB" and key 7 this gives "select count(*) from HP where hplbid = 7". For DEPT,
    // the AppUserGroup.gMemo part gets the key as quoted text, while CK.F1 and YG.bmid get it as
    // digits.
    for (const ReferencePart &p : k->parts) {
        // IDs go in as digits; names and text columns as quoted text.
        const QString value =
            p.quoted || k->nameKeyed ? QuotedStr(key.toString()) : QString::number(VarToInt64(key));
        parts << QStringLiteral("select %1 from %2 where %3 = %4")
                     .arg(QLatin1String(select), QLatin1String(p.table), QLatin1String(p.column), value);
    }
    return parts.join(QLatin1String(joiner));
}

} // namespace

QString ReferenceCountSql(const QString &kind, const QVariant &key)
{
    // union drops duplicate rows, so equal counts collapse into one. CheckReferenced only asks
    // whether any row exceeds 0, so this does not change its answer.
    return referenceSql(kind, key, "count(*)", " union ");
}

QString ReferenceGuardSql(const QString &kind, const QVariant &key)
{
    // union all keeps one row per referencing row; the guard only checks whether any row comes
    // back.
    return referenceSql(kind, key, "1 as R", " union all ");
}

QString ReferenceMessage(const QString &kind)
{
    const ReferenceKind *k = findKind(kind);
    return k ? QString::fromUtf8(k->message) : QString();
}

bool CheckReferenced(const QString &kind, const QVariant &key)
{
    const ReferenceKind *k = findKind(kind);
    // An unknown kind returns false without running any query.
    if (!k)
        return false;
    bool referenced = false;
    {
        PooledQuery q;
        ClientDataSet &ds = q.open(ReferenceCountSql(kind, key), {});
        ds.fetchAll();
        for (int row = 0; row < ds.recordCount() && !referenced; ++row)
            referenced = VarToFloat(ds.valueAt(row, 0)) > 0;
    }
    if (referenced)
        zq::widgets::messages().warning(QString::fromUtf8(k->message), QStringLiteral("资料删除失败"));
    return referenced;
}

void FillProjectOptions(QStringList &list, const QString &category)
{
    PooledQuery q;
    // Two levels: the options are the TypeNames of rows whose ParentCode is the ItemType of the
    // row named category.
    ClientDataSet &ds = q.open(QStringLiteral("select TypeName from Pub_Project where ParentCode in (select "
                                              "ItemType from Pub_Project where TypeName = ") +
                                   QuotedStr(category) + QLatin1Char(')'),
                               {});
    ds.fetchAll();
    for (int row = 0; row < ds.recordCount(); ++row)
        list << ds.valueAt(row, 0).toString();
}

QString CodeComboCategory(const QString &comboName)
{
    static const struct {
        const char *name;
        const char *category;
    } lists[] = {
        {"DW", "计量单位"},   {"MZ", "民族"},       {"XL", "学历"},       {"ZW", "职务"},
        {"JSZC", "技术职称"}, {"PYXS", "聘用形式"}, {"LYLY", "录用来源"}, {"ZY", "专业"},
        {"XLLB", "学历类别"}, {"ZZMM", "政治面貌"},
    };
    for (const auto &l : lists)
        if (comboName == QLatin1String(l.name))
            return QString::fromUtf8(l.category);
    return {};
}

void FillCodeCombo(QComboBox *combo)
{
    // A combo with more than one item counts as already filled and is left alone; a null combo is
    // ignored.
    if (!combo || combo->count() > 1)
        return;
    QStringList options;
    FillProjectOptions(options, CodeComboCategory(combo->objectName()));
    combo->addItems(options);
}

void SetMoneyFormats(ClientDataSet *dataSet)
{
    if (!dataSet)
        return;
    for (Field *f : dataSet->fields()) {
        if (!f->isFloating())
            continue;
        // Matching is by substring on the upper-cased name, so "hsdj" counts via DJ. Fields that
        // are not floating point are skipped whatever their names.
        const QString upper = f->fieldName().toUpper();
        if (upper.contains(QLatin1String("DJ")) || upper.contains(QLatin1String("PRICE")) ||
            upper.contains(QLatin1String("JE"))) {
            f->setEditFormat(QStringLiteral("0.00"));
            f->setDisplayFormat(QStringLiteral("￥,0.00"));
        }
    }
}

Field &EnsureField(ClientDataSet &dataSet, const QString &name, FieldKind kind, zq::FieldType type, int size)
{
    // An existing field is returned as it is, even if its kind or type differs. The dataset is
    // closed only when a field really has to be added.
    if (Field *f = dataSet.findField(name))
        return *f;
    if (dataSet.isActive())
        dataSet.close();
    // A Lookup field is always created as Text, whatever type was passed.
    Field &f = dataSet.addField(name, kind == FieldKind::Lookup ? zq::FieldType::Text : type, size, kind);
    f.setDisplayLabel(name);
    return f;
}

zq::dataset::DataSetEvents SaveDataSetEvents(const ClientDataSet &dataSet)
{
    return dataSet.saveEvents();
}

void RestoreDataSetEvents(ClientDataSet &dataSet, const zq::dataset::DataSetEvents &events)
{
    dataSet.setEvents(events);
}

void ClearDataSetEvents(ClientDataSet &dataSet)
{
    dataSet.clearEvents();
}

} // namespace zq::session
