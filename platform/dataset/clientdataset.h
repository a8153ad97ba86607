#pragma once

#include "platform/dataset/datasetevents.h"
#include "platform/dataset/field.h"
#include "wire/types.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace zq::remote
{
class RemoteConnection;
}

namespace zq::dataset
{

// A read-only view of one stored row (filter predicates, exports). Valid while the dataset is
// not changed.
class Record
{
public:
    Record(const ClientDataSet *dataSet, const QVariantList *values) : m_dataSet(dataSet), m_values(values) {}
    const ClientDataSet *dataSet() const { return m_dataSet; }
    QVariant value(int fieldIndex) const;           // data and calculated fields; lookups resolved
    QVariant value(const QString &fieldName) const; // case-insensitive; unknown name -> DataSetError
    bool isNull(const QString &fieldName) const
    {
        return !value(fieldName).isValid() || value(fieldName).isNull();
    }

private:
    const ClientDataSet *m_dataSet;
    const QVariantList *m_values;
};

struct SortField {
    QString field;
    bool descending = false;
    bool caseInsensitive = false;
    bool operator==(const SortField &) const = default;
};

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// The client dataset: rows read through a provider of ZqServer (or built locally), a cursor,
// edit buffer, change log with original values, client-side sort and filter, and the events
// windows hook into.
//
// Rows are stored as vectors of QVariant; sorting and filtering only rebuild an index vector,
// so 100 000 rows stay fast. "Row" numbers in the row-access functions below are positions in
// the current view (after sort and filter), 0-based; recNo() is 1-based like the cursor API.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    Q_ENUM(State)
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
    using Bookmark = qint64; // stable per row while the dataset stays open; 0: none

    explicit ClientDataSet(QObject *parent = nullptr);
    explicit ClientDataSet(const QString &name, QObject *parent = nullptr); // sets objectName
    ~ClientDataSet() override;

    QString name() const { return objectName(); }

    // ---- provider binding (no connection or no provider name: a local dataset) ----
    void setConnection(remote::RemoteConnection *connection);
    remote::RemoteConnection *connection();
    const remote::RemoteConnection *connection() const;
    void setProviderName(const QString &provider);
    QString providerName() const { return m_providerName; }
    void setCommandText(const QString &text); // empty: the provider's default text
    QString commandText() const { return m_commandText; }
    void setParams(const QVariantList &params) { m_params = params; }
    QVariantList params() const { return m_params; }
    void setPacketRecords(int rows) { m_packetRecords = rows; } // -1 (default): all rows at once
    int packetRecords() const { return m_packetRecords; }
    void setReadOnly(bool readOnly); // refuses insert/edit/delete
    bool isReadOnly() const { return m_readOnly; }
    // Whether changes are logged for applyUpdates (default true). A local scratch table may
    // switch it off: posts then change the rows directly.
    void setLogChanges(bool log) { m_logChanges = log; }
    bool logChanges() const { return m_logChanges; }

    // ---- fields ----
    // Persistent field definitions, allowed while inactive. A data field defined before open
    // keeps its label/format/rules and takes type, size and role from the provider; calculated
    // and lookup fields are kept across opens. Fields created by open are dropped by a later
    // open that does not deliver them.
    Field &addField(const QString &name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    Field &addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                          ClientDataSet *lookupDataSet, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    void removeField(const QString &name);
    void clearFields();
    // Copies the field definitions (names, types, sizes, kinds, labels, formats, lookups) of another
    // dataset and its provider binding; for a scratch copy of a document.
    void copyStructureFrom(const ClientDataSet &other);
    int fieldCount() const { return int(m_fields.size()); }
    // A const dataset hands out its fields read-only.
    Field *field(int index);
    const Field *field(int index) const;
    Field *findField(const QString &name); // case-insensitive; nullptr if absent
    const Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name); // DataSetError if absent
    const Field &fieldByName(const QString &name) const;
    QList<Field *> fields();
    QList<const Field *> fields() const;
    QStringList fieldNames() const;

    // ---- open and close ----
    // With a provider: opens it with the command text and params, reading packetRecords rows
    // (more on demand). Without: creates an empty local dataset from the defined fields.
    // RemoteError/DataSetError propagate; the dataset stays closed then.
    void open();
    void setActive(bool active) { active ? open() : close(); }
    // A local dataset from a packet (its fields and rows); no provider needed. When the dataset
    // has no fields the packet must describe them; otherwise rows must match the fields in order.
    void loadFromPacket(const wire::DataPacket &packet);
    // Adds rows to an open dataset without logging them (e.g. a further packet).
    void appendRows(const QList<wire::Row> &rows);
    void appendRows(QList<wire::Row> &&rows); // takes the values over rather than copying them
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Re-reads the rows from the provider keeping the position near the current row's key.
    // Refused (DataSetError) while changes are pending.
    void refresh();
    // Removes all rows (local datasets and change log included).
    void emptyDataSet();
    // Executes the command text through the provider (no rows returned); returns rows affected.
    int execute();

    // Packets
    bool allFetched() const { return m_allFetched; }
    bool fetchMore();        // the next packet; false when nothing more came
    void fetchAll();         // every remaining row, in one request
    int packetsRead() const; // packets read from the provider since the last open

    // ---- navigation ----
    void first();
    void last(); // fetches all rows
    void next(); // fetches the next packet when moving past the loaded rows
    void prior();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const; // rows in the view (loaded rows that pass the filter)
    int recNo() const;       // 1-based position of the cursor, 0 when empty
    void setRecNo(int recNo);
    int currentRow() const { return m_cursor; } // 0-based view position, -1 when empty
    void setCurrentRow(int row);                // posts a pending edit first (like any scroll)
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    bool gotoBookmark(Bookmark bookmark); // false if the row is gone or filtered out

    // ---- editing ----
    void append(); // new row at the end
    void insert(); // new row before the current one
    void edit();
    void post();
    void cancel();
    void remove();                                       // deletes the current row (Delete)
    void checkBrowseMode();                              // posts a pending edit or insert
    bool isModified() const { return m_bufferModified; } // edit buffer changed since edit/insert
    // Convenience: append, set the given values by field name, post.
    void appendRecord(const QVariantMap &values);
    UpdateStatus updateStatus() const; // of the current row

    // ---- events ----
    DataSetEvents &events() { return m_events; }
    const DataSetEvents &events() const { return m_events; }
    void setEvents(const DataSetEvents &events); // re-filters/re-calculates as needed
    DataSetEvents saveEvents() const { return m_events; }
    void clearEvents() { setEvents({}); }
    // The shared rules of the data module for the fields an open delivers (display texts,
    // formats, field events). The owner runs it after each open; a handler scope runs it when
    // it gives the dataset back. It should only fill handlers that are empty.
    using FieldSetup = std::function<void(ClientDataSet &)>;
    void setFieldSetup(FieldSetup setup) { m_fieldSetup = std::move(setup); }
    const FieldSetup &fieldSetup() const { return m_fieldSetup; }

    // ---- change log ----
    int changeCount() const; // inserted + modified + deleted rows not yet applied
    // Sends the change log through the provider as one change set. maxErrors < 0: any number of
    // errors tolerated; otherwise more errors than maxErrors make the server keep nothing.
    // Applied rows leave the log (their values become the originals); refused rows go through
    // onReconcileError. Returns the number of refused rows.
    int applyUpdates(int maxErrors = -1);
    // The change set applyUpdates would send (also usable by batch callers).
    wire::ChangeSet changeSet() const;
    // Marks every logged change as applied (after a successful batch, for example).
    void mergeChangeLog();
    void cancelUpdates(); // discards every logged change, rows back to their originals
    void revertRecord();  // discards the logged change of the current row

    // ---- sort, filter, search ----
    void setSortFields(const QList<SortField> &fields); // empty: load order; fetches all rows
    QList<SortField> sortFields() const { return m_sort; }
    // "A;B" ascending by A then B (empty clears the sort).
    void setIndexFieldNames(const QString &names);
    // The ascending sort field list ("A;B"); empty while unsorted or sorted descending through
    // an index (see toggleSort).
    QString indexFieldNames() const;
    // The title-click rule: with no ascending sort field list in place, sort ascending by the
    // field; otherwise sort descending by it (a descending index, which clears the field list).
    // Repeated clicks therefore alternate ascending and descending. Returns the new direction
    // (true = descending).
    bool toggleSort(const QString &fieldName);
    // Direction the dataset is sorted by a field: nullopt if not sorted by it, else descending.
    std::optional<bool> sortDirection(const QString &fieldName) const;

    void setFilter(const std::function<bool(const Record &)> &predicate); // sets events().onFilterRecord
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // Moves to the first row whose fields (";"-separated) equal the values; false if none
    // (position unchanged). Text comparisons honour the options. Fetches all rows.
    bool locate(const QString &keyFields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &keyField, const QVariant &value, LocateOptions options = {})
    {
        return locate(keyField, QVariantList{value}, options);
    }
    // The result field(s) (";"-separated: a QVariantList) of the first matching row without
    // moving; QVariant() when there is none. Ignores the filter.
    QVariant lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields) const;
    // Sum of a field over the rows of the view (filter respected; nulls count 0).
    double sum(const QString &fieldName) const;
    // View row of a bookmark, -1 if not visible.
    int rowOfBookmark(Bookmark bookmark) const;

    // ---- bulk work ----
    // While disabled (a counter), no notification reaches the observers; the last
    // enableControls() sends one layoutChanged and scrolled if anything happened meanwhile.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- row access without moving the cursor (models, exports) ----
    // The value of a field in a view row; the current row shows the edit buffer while editing.
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    Record recordAt(int row) const;
    Bookmark bookmarkAt(int row) const;

    // Recomputes the calculated fields of all rows (after changing onCalcFields).
    void recalculate();

Q_SIGNALS:
    void stateChanged(zq::dataset::ClientDataSet::State state);
    // A field of the current record changed (field != nullptr), or the whole current record
    // did (nullptr: scroll, post, cancel).
    void dataChanged(zq::dataset::Field *field);
    void scrolled(int row);   // cursor moved to a view row (-1: empty)
    void rowChanged(int row); // values of one view row changed
    // View rows are about to appear / have appeared (insert, append, fetch), and about to go /
    // have gone (delete, cancel of an insert). The "about" signal comes before the view changes,
    // so item models can follow the begin/end protocol.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void layoutChanged(); // open, close, sort, filter, refresh: view rebuilt
    // Emitted at the start of post(): bound controls write their pending text into the fields.
    void aboutToPost();

private:
    bool fetchPacket(int rows); // rows < 0: all that remain
    friend class Field;
    friend class Record;
    struct RowRec;
    struct Impl;

    // internals
    void fire(const DataSetEvents::Handler &handler);
    void checkActive() const;
    void checkCanModify() const;
    void setState(State state);
    void beginInsert(bool appendAtEnd);
    void discardPendingInsert();
    void scrollTo(int row, bool setEdges);
    bool passesFilter(const RowRec &row) const;
    void rebuildView();
    void relayout(RowRec *keep);
    void calculateRow(RowRec &row);
    void calculateValues(QVariantList &values);
    const QVariantList *activeValues() const;
    void ensureLazy(int fieldIndex);
    std::vector<RowRec *> loggedRows() const;
    wire::RowChange rowChange(const RowRec &row) const;
    void acceptRow(RowRec *row);
    void revertRow(RowRec *row);
    int findRow(const QString &keyFields, const QVariantList &values, LocateOptions options) const;
    QVariant currentValue(int fieldIndex) const;
    void setCurrentValue(Field &field, const QVariant &value);
    QVariant originalValue(int fieldIndex) const;
    QVariant lookupValue(const Field &field, const QVariantList &values) const;
    QVariant storedValue(const QVariantList &values, int fieldIndex) const;

    std::unique_ptr<Impl> d;
    std::vector<std::unique_ptr<Field>> m_fields;
    QString m_providerName;
    QString m_commandText;
    QVariantList m_params;
    int m_packetRecords = -1;
    bool m_readOnly = false;
    bool m_logChanges = true;
    State m_state = State::Inactive;
    bool m_allFetched = true;
    bool m_bof = true;
    bool m_eof = true;
    int m_cursor = -1;
    bool m_bufferModified = false;
    DataSetEvents m_events;
    FieldSetup m_fieldSetup;
    QList<SortField> m_sort;
    bool m_sortViaIndex = false;
    bool m_filtered = false;
    int m_disableCount = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Tells a state's name ("Inactive", "Browse", ...), for messages and tests.
QString stateName(ClientDataSet::State state);

} // namespace zq::dataset
