#pragma once

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;

namespace zq::session
{

// Data-access helpers over the data module (TData::instance()). Statement texts are complete
// SQL; text values go in through QuotedStr (apostrophes doubled) or as parameters, numbers and
// IDs as digits. Every helper closes the pooled dataset it used before returning.

// The first free dataset of the temporary pool (a new one when all are open).
zq::dataset::ClientDataSet &AcquireTempDataSet();
// Executes a statement; false (and nothing shown) when it failed.
bool RunSql(const QString &sql, const QVariantList &params = {});
// True when the query returns at least one row. Database errors propagate.
bool HasRows(const QString &sql, const QVariantList &params = {});
// Column 1 of row 1; with no row: "" for a text column, 0 for a numeric or yes/no column,
// a null QVariant otherwise.
QVariant QueryValue(const QString &sql, const QVariantList &params = {});
// Copies row 1 of the query into the ";"-separated fields of the target (putting it into edit
// state when needed); returns false when the query has no row, after clearing the fields
// (numbers 0, texts empty) when clearWhenEmpty is set.
bool QueryIntoFields(const QString &sql, zq::dataset::ClientDataSet &target, const QString &fieldList,
                     bool clearWhenEmpty);
QString LookupItemTypeCode(const QString &typeName);
// Clears the list and adds column 1 of every row of the query, run on the given dataset.
void FillListFromSql(QStringList &list, const QString &sql, zq::dataset::ClientDataSet &dataSet);
// The server's current date, "yyyy-MM-dd".
QString ServerDate();

// The next row ID of a table, allocated atomically on the server and stored into the target's
// column when the target is inserting. column is "ID" for most tables ("XH" for CK and CJ).
void NextId(const QString &table, zq::dataset::ClientDataSet &target,
            const QString &column = QStringLiteral("ID"));
// The next ID itself (no dataset involved).
qint64 AllocateId(const QString &table, const QString &column = QStringLiteral("ID"));
// Next document number: prefix + year + month + the monthly serial of the counter
// counterName + year + month, 4 digits (a fifth past 9,999). The server hands out the serial atomically; the
// dataset argument is kept for callers' symmetry and is closed.
QString NextBillNo(const QString &prefix, const QString &dateText, const QString &counterName,
                   zq::dataset::ClientDataSet *dataSet = nullptr);
// Master row ID of a document number: its tail from the first digit (or ",") on as an integer.
// Empty number: shows "单号格式错误！" and returns 0. A tail that is no integer throws ConversionError.
qint64 BillNoToId(const QString &billNo);

// Book quantity of an item in a warehouse up to and including a day ("yyyy-MM-dd").
double StockQuantity(qint64 itemId, const QString &dateText, qint64 warehouseId,
                     zq::dataset::ClientDataSet *dataSet = nullptr);
// Its query (ConversionError for a date that is not one).
QString StockQuantitySql(qint64 itemId, const QString &dateText, qint64 warehouseId);

// Whether master data is still referenced; shows the kind's warning (title "资料删除失败")
// and returns true when it is. Kinds: HP, HPLB, CUST, CK, PUR, ITEMTYPE, DEPT, YHZ, ZH, SFKFS,
// SRZCLB, QTKCBDLX (any case).
bool CheckReferenced(const QString &kind, const QVariant &key);
// The counting statement CheckReferenced runs (empty for an unknown kind).
QString ReferenceCountSql(const QString &kind, const QVariant &key);
// A query that returns rows while the key is referenced (a guard step of the delete's batch),
// and the kind's message; empty for an unknown kind.
QString ReferenceGuardSql(const QString &kind, const QVariant &key);
QString ReferenceMessage(const QString &kind);

// Options of a Pub_Project category appended to the list (not cleared).
void FillProjectOptions(QStringList &list, const QString &category);
// Category caption of a code combo by its object name ("DW" -> "计量单位"), empty if unknown.
QString CodeComboCategory(const QString &comboName);
// Fills a combo holding at most one item with the options of its category.
void FillCodeCombo(QComboBox *combo);

// Money fields (float fields whose name holds DJ, PRICE or JE): edit "0.00", display "￥,0.00".
void SetMoneyFormats(zq::dataset::ClientDataSet *dataSet);
// Adds a field when the dataset has none of that name (closing the dataset first).
zq::dataset::Field &EnsureField(zq::dataset::ClientDataSet &dataSet, const QString &name,
                                zq::dataset::FieldKind kind, zq::FieldType type, int size = 0);
zq::dataset::DataSetEvents SaveDataSetEvents(const zq::dataset::ClientDataSet &dataSet);
void RestoreDataSetEvents(zq::dataset::ClientDataSet &dataSet, const zq::dataset::DataSetEvents &events);
void ClearDataSetEvents(zq::dataset::ClientDataSet &dataSet);

} // namespace zq::session
