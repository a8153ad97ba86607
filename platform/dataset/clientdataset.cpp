/*
 * Holds rows read from a remote provider's data packets, or an empty local set, and edits them
 * through a buffer. Changes are logged with their originals until applyUpdates sends them as a
 * change set and reconciles the rows the server refused. Impl owns the rows in load order plus the
 * deleted rows kept for the log. Its view is a non-owning list of row pointers after filter and
 * sort, and the cursor indexes into the view. A version counter, bumped on every change of stored
 * rows, tells the lookup indexes when to rebuild. Signals go through ZQ_NOTIFY, which holds them
 * back while controls are disabled so that enableControls can replay one batch.
 */
#include "platform/dataset/clientdataset.h"

#include "platform/remote/remoteconnection.h"
#include "wire/rowmemory.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zq::dataset
{

namespace
{

// Splits a semicolon list, trims each name and drops empty ones, so "A; ;B" gives the two names A
// and B.
QStringList splitFieldList(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// An invalid QVariant and a null one both count as null everywhere in this file.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Bool counts as a number, so true compares as 1 against integers.
bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Total order over stored values of one field: nulls first, then by type-appropriate value.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Two integers are compared as qint64 so that large values keep every digit. Once either side
    // is floating, both become doubles: an int 3 against a double 2.5 gives 1.
    if (isNumberType(a) && isNumberType(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double &&
            a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Anything else, including a date against a text or a number against a text, is compared as
    // text.
    return QString::compare(a.toString(), b.toString(),
                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// One sort key's values prepared once for all rows: the n log n comparisons of a sort are then
// plain comparisons of texts or numbers, without a QVariant type dispatch or copy in each. The
// order is that of compareValues: nulls first, then numbers, texts or anything else.
class SortColumn
{
public:
    // One pass over the values chooses the kind. Text applies when every non-null value is a
    // QString. Integer applies when every non-null value is a non-floating number. Real applies
    // when all are numbers and no integer exceeds 2^53. Otherwise the column is Mixed: 1 and 2.5
    // give Real, while 2^60 with 2.5 gives Mixed. Null values never affect the choice.
    SortColumn(std::vector<const QVariant *> values, bool descending, bool caseInsensitive)
        : m_values(std::move(values)), m_desc(descending),
          m_cs(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
        const size_t n = m_values.size();
        m_null.resize(n);
        // Each flag starts true and is cleared by the first non-null value that does not fit it.
        bool texts = true, integers = true, numbers = true;
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = *m_values[i];
            m_null[i] = isNullValue(v);
            if (m_null[i])
                continue;
            const int type = v.typeId();
            texts = texts && type == QMetaType::QString;
            const bool number = isNumberType(v);
            const bool real = type == QMetaType::Double || type == QMetaType::Float;
            integers = integers && number && !real;
            // Integers beyond 2^53 lose digits as doubles: such a column is compared value by value.
            numbers = numbers && number && (real || std::llabs(v.toLongLong()) <= (qint64(1) << 53));
        }
        // A column of nulls only, or with no rows, also ends up as Text; compare settles nulls
        // before the kind matters.
        if (texts) {
            m_kind = Kind::Text;
            m_texts.resize(n);
            for (size_t i = 0; i < n; ++i) {
                if (m_null[i])
                    continue;
                // The view reads the QString in place. The pointed-to values belong to the rows,
                // or to rebuildView's held lookup values, and both outlive this column.
                const QStringView text(*static_cast<const QString *>(m_values[i]->constData()));
                m_texts[i].text = text;
                // The first four UTF-16 units decide most comparisons without reading the text
                // (the order of units is the order of a case-sensitive compare).
                if (m_cs == Qt::CaseSensitive)
                    for (qsizetype u = 0; u < 4; ++u)
                        m_texts[i].prefix =
                            (m_texts[i].prefix << 16) | (u < text.size() ? text[u].unicode() : 0);
            }
        } else if (integers || numbers) {
            // Integer is preferred when no value is floating, so equal large integers do not
            // collapse through doubles.
            m_kind = integers ? Kind::Integer : Kind::Real;
            m_numbers.resize(n);
            for (size_t i = 0; i < n; ++i)
                if (!m_null[i]) {
                    if (integers)
                        m_numbers[i].i = m_values[i]->toLongLong();
                    else
                        m_numbers[i].d = m_values[i]->toDouble();
                }
        }
    }

    // < 0, 0, > 0 for rows a and b in this key's direction.
    int compare(size_t a, size_t b) const
    {
        // Nulls are settled before the kind is looked at. Because the result is negated for a
        // descending key, nulls come first ascending and last descending.
        int c;
        if (m_null[a] || m_null[b])
            c = m_null[a] == m_null[b] ? 0 : (m_null[a] ? -1 : 1);
        else
            switch (m_kind) {
            case Kind::Text: {
                const Text &x = m_texts[a], &y = m_texts[b];
                // The prefix is packed most significant unit first and shorter texts are padded
                // with 0. That makes "AB" less than "ABC" on the prefix alone. Equal prefixes fall
                // back to a full compare. For a case-insensitive column every prefix stays 0, so
                // the full compare always runs.
                c = x.prefix != y.prefix ? (x.prefix < y.prefix ? -1 : 1) : x.text.compare(y.text, m_cs);
                break;
            }
            case Kind::Integer:
                c = m_numbers[a].i < m_numbers[b].i ? -1 : (m_numbers[a].i > m_numbers[b].i ? 1 : 0);
                break;
            case Kind::Real:
                c = m_numbers[a].d < m_numbers[b].d ? -1 : (m_numbers[a].d > m_numbers[b].d ? 1 : 0);
                break;
            // A Mixed column pays for compareValues on each pair.
            default:
                c = compareValues(*m_values[a], *m_values[b], m_cs == Qt::CaseInsensitive);
            }
        // The negation reverses the null placement too.
        return m_desc ? -c : c;
    }

private:
    enum class Kind { Text, Integer, Real, Mixed };
    // Only the member that matches m_kind is written and read: i for Integer, d for Real.
    union Number {
        qint64 i;
        double d;
    };
    std::vector<const QVariant *> m_values;
    bool m_desc;
    Qt::CaseSensitivity m_cs;
    Kind m_kind = Kind::Mixed;
    // One flag per row, nonzero when that row's value is null.
    std::vector<char> m_null;
    struct Text {
        quint64 prefix = 0;
        QStringView text;
    };
    std::vector<Text> m_texts;
    std::vector<Number> m_numbers;
};

// Two nulls are the same and a null never equals a value. Other values compare case-sensitively
// with numeric widening, so an int 1 and a double 1.0 are the same, while "a" and "A" differ.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn;
    return compareValues(a, b, false) == 0;
}

// Builds one hash key from several values. Each value is preceded by 0x01 and followed by 0x1f,
// and a null gets its own marker. Numbers go through a double printed with 17 digits, so an int 5
// and a double 5.0 give the same key and find the same row.
QString lookupKeyOf(const QVariantList &values)
{
    QString key;
    for (const QVariant &v : values) {
        if (isNullValue(v))
            key += QStringLiteral("\x01N");
        else if (isNumberType(v))
            key += QStringLiteral("\x01") + QString::number(v.toDouble(), 'g', 17);
        else
            key += QStringLiteral("\x01") + v.toString();
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct ClientDataSet::RowRec {
    QVariantList values;   // one slot per field (lookup slots stay null)
    QVariantList original; // values as read; empty while the row is unchanged
    // Inserted, Modified or Deleted only while the change log is on; rows read from a packet start
    // Unmodified.
    UpdateStatus status = UpdateStatus::Unmodified;
    // Bookmark of the row, taken from nextId, which starts at 1; bookmark 0 therefore always means
    // no row.
    qint64 id = 0;
    // Order in which the row first entered the change log; loggedRows sorts by it.
    qint64 changeSeq = 0;
    bool pendingInsert = false; // created by insert/append, not posted yet
    QSet<int> lazyFetched;      // lazy fields whose value was fetched
    // For an unchanged row the current values are also its originals.
    const QVariantList &originals() const { return original.isEmpty() ? values : original; }
};

namespace
{
// Memory that many stored rows of n fields take: the record (about 128 bytes) and its value
// slots, each a block of its own with the allocator's header.
qsizetype rowBytes(qsizetype rows, int n)
{
    // For example, 1,000 rows of any width cost 1,000 times the per-row figure: the record, the
    // slot array and the allocator header added up.
    return rows * qsizetype(128 + 16 + n * sizeof(QVariant) + 32);
}
} // namespace

struct ClientDataSet::Impl {
    // A QPointer, so a connection destroyed elsewhere reads as null and every remote call is
    // skipped.
    QPointer<remote::RemoteConnection> connection;
    // Owns every live row, including a pending insert; view, editRow and rowBeforeInsert only
    // point into it.
    std::vector<std::unique_ptr<RowRec>> rows;    // load order
    std::vector<RowRec *> view;                   // after filter and sort
    // Deleted rows stay owned here until they are applied, merged or reverted; they never appear
    // in the view.
    std::vector<std::unique_ptr<RowRec>> deleted; // deleted rows with their originals
    QVariantList buffer;                          // edit buffer
    RowRec *editRow = nullptr;                    // row being edited or inserted
    // Row to return to when the insert is cancelled; cleared by discardPendingInsert.
    RowRec *rowBeforeInsert = nullptr;            // current row when the insert began
    // While set, every read and write of the current record goes to this list. Calculated-field
    // events and displayTextAt use it.
    QVariantList *calcValues = nullptr;           // row being calculated
    State stateBeforeCalc = State::Inactive;
    // With field descriptions in the packet this is 0, 1, 2, ...; otherwise it is the positions of
    // the defined data fields.
    std::vector<int> providerColumns; // packet column -> field index
    qint64 nextId = 1;
    qint64 nextSeq = 1;
    // Compared against LookupIndex::version to know when a cached index is stale.
    quint64 version = 0; // bumped by every change of stored rows
    struct LookupIndex {
        quint64 version = 0;
        QHash<QString, const RowRec *> rows;
    };
    // Keyed by the upper-cased key field list. It is mutable because the const lookup fills it.
    mutable QHash<QString, LookupIndex> lookupCache;
    // Set when a signal was swallowed while controls were disabled.
    bool pendingNotify = false;
    bool inApply = false;
    bool fetchingAll = false; // fetchAll sorts once at the end, not after every packet
    // Reset to 0 by close.
    int packetsRead = 0;      // packets read since open (the open's own included)
};

namespace
{
// The owning slot of a row in one of the row lists (end() when absent).
template <typename List, typename Row> auto findOwned(List &list, const Row *row)
{
    // Linear search by pointer identity, so removing a row costs one scan of its list.
    return std::find_if(list.begin(), list.end(), [row](const auto &r) { return r.get() == row; });
}
} // namespace

// An unset handler is skipped, so every event is optional.
void ClientDataSet::fire(const DataSetEvents::Handler &handler)
{
    if (handler)
        handler(*this);
}

// An unknown index throws here, whereas storedValue returns null for it. Lookup fields are
// computed through storedValue, so a Record shows them too.
QVariant Record::value(int fieldIndex) const
{
    const Field *f = m_dataSet->field(fieldIndex);
    if (!f)
        throw DataSetError(QStringLiteral("字段序号 %1 不存在").arg(fieldIndex));
    return m_dataSet->storedValue(*m_values, fieldIndex);
}

// Unknown names throw in fieldByName.
QVariant Record::value(const QString &fieldName) const
{
    const Field &f = m_dataSet->fieldByName(fieldName);
    return m_dataSet->storedValue(*m_values, f.index());
}

QString stateName(ClientDataSet::State state)
{
    switch (state) {
    case ClientDataSet::State::Inactive:
        return QStringLiteral("Inactive");
    case ClientDataSet::State::Browse:
        return QStringLiteral("Browse");
    case ClientDataSet::State::Edit:
        return QStringLiteral("Edit");
    case ClientDataSet::State::Insert:
        return QStringLiteral("Insert");
    case ClientDataSet::State::CalcFields:
        return QStringLiteral("CalcFields");
    }
    return {};
}

// Impl is created before anything else can touch d.
ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {}

ClientDataSet::ClientDataSet(const QString &name, QObject *parent) : ClientDataSet(parent)
{
    setObjectName(name);
}

ClientDataSet::~ClientDataSet()
{
    // No events run while being destroyed; observers learn of it through destroyed().
    m_events = {};
    // The server's cursor is only open while rows remain unread. Errors are swallowed because a
    // destructor must not throw.
    if (d->connection && d->connection->isConnected() && !m_allFetched && !m_providerName.isEmpty()) {
        try {
            d->connection->close(m_providerName);
        } catch (...) {
        }
    }
}

void ClientDataSet::setConnection(remote::RemoteConnection *connection)
{
    d->connection = connection;
}
remote::RemoteConnection *ClientDataSet::connection()
{
    return d->connection;
}
const remote::RemoteConnection *ClientDataSet::connection() const
{
    return d->connection;
}
void ClientDataSet::setProviderName(const QString &provider)
{
    m_providerName = provider;
}
void ClientDataSet::setCommandText(const QString &text)
{
    m_commandText = text;
}
// An edit in progress is cancelled rather than posted when the dataset becomes read-only.
void ClientDataSet::setReadOnly(bool readOnly)
{
    if (readOnly && isEditing())
        cancel();
    m_readOnly = readOnly;
}

// ---- notifications ---------------------------------------------------------------------------

#define ZQ_NOTIFY(call)                                                                                      \
    do {                                                                                                     \
        if (m_disableCount > 0)                                                                              \
            d->pendingNotify = true;                                                                         \
        else                                                                                                 \
            Q_EMIT call;                                                                                     \
    } while (0)

// Calls nest: every disableControls needs a matching enableControls.
void ClientDataSet::disableControls()
{
    ++m_disableCount;
}

// Extra calls at zero are ignored. After the last one, if anything was held back, one
// layoutChanged, stateChanged, scrolled and dataChanged go out, instead of the individual signals
// that were suppressed.
void ClientDataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && d->pendingNotify) {
        d->pendingNotify = false;
        Q_EMIT layoutChanged();
        Q_EMIT stateChanged(m_state);
        Q_EMIT scrolled(m_cursor);
        Q_EMIT dataChanged(nullptr);
    }
}

// ---- fields ----------------------------------------------------------------------------------

Field &ClientDataSet::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    // Fields are only defined while closed. Names compare case-insensitively, so "Code" and "CODE"
    // clash.
    if (isActive())
        throw DataSetError(QStringLiteral("数据集 %1 已打开，不能增加字段 %2").arg(objectName(), name));
    if (name.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("字段名不能为空"));
    if (findField(name))
        throw DataSetError(QStringLiteral("字段 %1 已存在").arg(name));
    m_fields.push_back(std::make_unique<Field>(this, name, type, size, kind));
    // Persistent fields survive a packet that does not deliver them; fields made from a packet's
    // descriptions are dynamic.
    m_fields.back()->m_persistent = true;
    return *m_fields.back();
}

Field &ClientDataSet::addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                                     ClientDataSet *lookupDataSet, const QString &lookupKeyFields,
                                     const QString &lookupResultField)
{
    Field &f = addField(name, type, size, FieldKind::Lookup);
    f.setLookup(keyFields, lookupDataSet, lookupKeyFields, lookupResultField);
    return f;
}

// An unknown name is ignored silently.
void ClientDataSet::removeField(const QString &name)
{
    if (isActive())
        throw DataSetError(QStringLiteral("数据集 %1 已打开，不能删除字段 %2").arg(objectName(), name));
    auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const auto &f) {
        return f->fieldName().compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it != m_fields.end())
        m_fields.erase(it);
}

void ClientDataSet::clearFields()
{
    if (isActive())
        throw DataSetError(QStringLiteral("数据集 %1 已打开，不能清除字段").arg(objectName()));
    m_fields.clear();
}

// Copies the field definitions and the provider settings, but no rows. The lookup source dataset
// and the text handlers are shared by reference, not duplicated. Every copied field becomes
// persistent. An open target is closed first.
void ClientDataSet::copyStructureFrom(const ClientDataSet &other)
{
    if (isActive())
        close();
    m_fields.clear();
    for (const auto &src : other.m_fields) {
        auto f = std::make_unique<Field>(this, src->m_name, src->m_type, src->m_size, src->m_kind);
        f->m_role = src->m_role;
        f->m_lazy = src->m_lazy;
        f->m_persistent = true;
        f->m_displayLabel = src->m_displayLabel;
        f->m_displayFormat = src->m_displayFormat;
        f->m_editFormat = src->m_editFormat;
        f->m_displayWidth = src->m_displayWidth;
        f->m_alignment = src->m_alignment;
        f->m_visible = src->m_visible;
        f->m_readOnly = src->m_readOnly;
        f->m_required = src->m_required;
        f->m_keyFields = src->m_keyFields;
        f->m_lookupDataSet = src->m_lookupDataSet;
        f->m_lookupKeyFields = src->m_lookupKeyFields;
        f->m_lookupResultField = src->m_lookupResultField;
        f->onGetText = src->onGetText;
        f->onSetText = src->onSetText;
        m_fields.push_back(std::move(f));
    }
    d->connection = other.d->connection;
    m_providerName = other.m_providerName;
    m_commandText = other.m_commandText;
    m_params = other.m_params;
    m_packetRecords = other.m_packetRecords;
}

const Field *ClientDataSet::field(int index) const
{
    // Out-of-range indices give nullptr rather than throwing.
    if (index < 0 || index >= int(m_fields.size()))
        return nullptr;
    return m_fields[size_t(index)].get();
}

Field *ClientDataSet::field(int index)
{
    return const_cast<Field *>(std::as_const(*this).field(index));
}

// The name is trimmed and compared case-insensitively; the first field in field order wins.
const Field *ClientDataSet::findField(const QString &name) const
{
    const QString n = name.trimmed();
    for (const auto &f : m_fields)
        if (f->fieldName().compare(n, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *ClientDataSet::findField(const QString &name)
{
    return const_cast<Field *>(std::as_const(*this).findField(name));
}

// Throws where findField would return nullptr.
const Field &ClientDataSet::fieldByName(const QString &name) const
{
    const Field *f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("%1: 没有字段 '%2'").arg(objectName(), name));
    return *f;
}

Field &ClientDataSet::fieldByName(const QString &name)
{
    return const_cast<Field &>(std::as_const(*this).fieldByName(name));
}

QList<const Field *> ClientDataSet::fields() const
{
    QList<const Field *> out;
    for (const auto &f : m_fields)
        out << f.get();
    return out;
}

QList<Field *> ClientDataSet::fields()
{
    QList<Field *> out;
    for (const auto &f : m_fields)
        out << f.get();
    return out;
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f->fieldName();
    return out;
}

// ---- open / close ----------------------------------------------------------------------------

void ClientDataSet::open()
{
    // Opening an open dataset does nothing and fires no events.
    if (isActive())
        return;
    // Remote only with both a connection and a provider name. Otherwise the dataset opens empty on
    // its defined fields, which must exist.
    const bool remote = d->connection && !m_providerName.isEmpty();
    if (!remote && m_fields.empty())
        throw DataSetError(QStringLiteral("数据集 %1 没有字段，也没有提供者").arg(objectName()));
    fire(m_events.beforeOpen);
    if (remote) {
        const wire::DataPacket packet =
            d->connection->open(m_providerName, m_commandText, m_params, m_packetRecords);
        loadFromPacket(packet);
        d->packetsRead = 1;
        // Set after loadFromPacket, which marks everything fetched on its own.
        m_allFetched = packet.eof;
        // A sorted dataset sorts all rows, so it reads them all.
        if (!m_allFetched && !m_sort.isEmpty())
            fetchAll();
    } else {
        // An empty packet without descriptions keeps the defined data fields as the columns.
        wire::DataPacket empty;
        loadFromPacket(empty);
    }
    fire(m_events.afterOpen);
}

void ClientDataSet::loadFromPacket(const wire::DataPacket &packet)
{
    // Closing first fires the close events and drops every row, the change log included.
    if (isActive())
        close();
    // Fields: the packet's descriptions when it has them (a defined field keeps its object and
    // settings; dynamic fields the packet no longer delivers are dropped), else the defined
    // data fields in order.
    d->providerColumns.clear();
    // For example, with defined fields A (data, persistent) and C (calculated) and a packet
    // delivering B then A, the fields become B, A, C. A keeps its object and settings but takes
    // the packet's type and size. A dynamic data field from an earlier packet that this packet
    // lacks is destroyed when m_fields is replaced.
    if (!packet.fields.isEmpty()) {
        std::vector<std::unique_ptr<Field>> merged;
        for (const wire::FieldDesc &desc : packet.fields) {
            auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const auto &f) {
                // The null check skips slots already moved out during this loop.
                return f && f->m_kind == FieldKind::Data &&
                       f->fieldName().compare(desc.name, Qt::CaseInsensitive) == 0;
            });
            std::unique_ptr<Field> f;
            if (it != m_fields.end()) {
                f = std::move(*it);
                m_fields.erase(it);
                f->m_type = desc.type;
                f->m_size = desc.size;
            } else {
                f = std::make_unique<Field>(this, desc.name, desc.type, desc.size, FieldKind::Data);
            }
            f->m_role = desc.role;
            f->m_lazy = desc.lazy;
            f->m_inProvider = true;
            merged.push_back(std::move(f));
        }
        for (auto &f : m_fields) {
            // Calculated and lookup fields, and persistent data fields the packet lacks, are kept
            // after the packet's fields. Those data fields get no packet column and are marked as
            // not in the provider, so they are never sent to the server.
            if (f->m_kind != FieldKind::Data || f->m_persistent) {
                if (f->m_kind == FieldKind::Data)
                    f->m_inProvider = false;
                merged.push_back(std::move(f));
            }
        }
        m_fields = std::move(merged);
        // The packet's fields were placed first, so packet column i is field i.
        for (int i = 0; i < packet.fields.size(); ++i)
            d->providerColumns.push_back(i);
    } else {
        // Without descriptions the packet columns are the defined data fields in order. With no
        // fields at all the packet cannot be read.
        if (m_fields.empty())
            throw DataSetError(QStringLiteral("数据集 %1 没有字段").arg(objectName()));
        for (int i = 0; i < int(m_fields.size()); ++i)
            if (m_fields[size_t(i)]->m_kind == FieldKind::Data)
                d->providerColumns.push_back(i);
    }
    d->rows.clear();
    d->view.clear();
    d->deleted.clear();
    d->buffer.clear();
    d->editRow = nullptr;
    ++d->version;
    // Local data is complete; open overwrites this from the packet's eof flag.
    m_allFetched = true;
    m_state = State::Browse;
    m_bufferModified = false;
    {
        // Rows of the packet (validated before anything is stored).
        const int width = int(d->providerColumns.size());
        // Every row is checked before any is stored. A bad row leaves the dataset Inactive with
        // its rows already cleared.
        for (const wire::Row &r : packet.rows)
            if (r.size() != width) {
                m_state = State::Inactive;
                throw DataSetError(QStringLiteral("数据包的行有 %1 列，数据集 %2 需要 %3 列")
                                       .arg(r.size())
                                       .arg(objectName())
                                       .arg(width));
            }
        const int n = fieldCount();
        d->rows.reserve(size_t(packet.rows.size()));
        // The estimate from rowBytes is handed to wire::reserveRowMemory before the rows are
        // built.
        wire::reserveRowMemory(rowBytes(packet.rows.size(), n));
        for (const wire::Row &r : packet.rows) {
            auto row = std::make_unique<RowRec>();
            row->id = d->nextId++;
            row->values.resize(n);
            // Slots without a packet column (calculated, lookup, extra persistent fields) stay
            // null.
            for (int c = 0; c < width; ++c)
                row->values[d->providerColumns[size_t(c)]] = r.at(c);
            d->rows.push_back(std::move(row));
        }
    }
    // Calculated fields are filled for every row only when a handler is set.
    if (m_events.onCalcFields)
        for (auto &r : d->rows)
            calculateRow(*r);
    // rebuildView runs the filter, which may throw on these rows.
    try {
        rebuildView();
    } catch (...) {
        // A filter that fails on these rows is switched off; the rows show unfiltered.
        m_filtered = false;
        rebuildView();
        m_cursor = d->view.empty() ? -1 : 0;
        m_bof = true;
        m_eof = d->view.empty();
        ZQ_NOTIFY(layoutChanged());
        ZQ_NOTIFY(stateChanged(m_state));
        throw;
    }
    // The first row becomes current and bof is set even when the view is empty.
    m_cursor = d->view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = d->view.empty();
    ZQ_NOTIFY(layoutChanged());
    ZQ_NOTIFY(stateChanged(m_state));
    ZQ_NOTIFY(scrolled(m_cursor));
    ZQ_NOTIFY(dataChanged(nullptr));
}

void ClientDataSet::appendRows(const QList<wire::Row> &rows)
{
    // The copying overload copies the list and hands it to the moving one.
    appendRows(QList<wire::Row>(rows));
}

void ClientDataSet::appendRows(QList<wire::Row> &&rows)
{
    if (!isActive())
        throw DataSetError(QStringLiteral("数据集 %1 未打开").arg(objectName()));
    // Rows are checked against the packet width before anything is added, so a bad packet adds no
    // row.
    const int width = int(d->providerColumns.size());
    for (const wire::Row &r : rows)
        if (r.size() != width)
            throw DataSetError(QStringLiteral("数据包的行有 %1 列，数据集 %2 需要 %3 列")
                                   .arg(r.size())
                                   .arg(objectName())
                                   .arg(width));
    const int n = fieldCount();
    const int before = int(d->view.size());
    std::vector<RowRec *> added;
    d->rows.reserve(d->rows.size() + size_t(rows.size()));
    // Packet columns in field order (no defined field before them): a row's values are taken
    // over as they are, else moved one by one into their slots.
    bool inOrder = true;
    for (int c = 0; c < width && inOrder; ++c)
        inOrder = d->providerColumns[size_t(c)] == c;
    if (!inOrder)
        wire::reserveRowMemory(rowBytes(rows.size(), n));
    for (wire::Row &r : rows) {
        auto row = std::make_unique<RowRec>();
        row->id = d->nextId++;
        if (inOrder) {
            // The moved list keeps the packet's values and resize appends null slots for the
            // fields that have no packet column.
            row->values = std::move(r);
            row->values.resize(n);
        } else {
            row->values.resize(n);
            for (int c = 0; c < width; ++c)
                row->values[d->providerColumns[size_t(c)]] = std::move(r[c]);
        }
        if (m_events.onCalcFields)
            calculateRow(*row);
        added.push_back(row.get());
        d->rows.push_back(std::move(row));
    }
    ++d->version;
    // In a sorted view the new rows may belong anywhere, so the whole view is rebuilt. The
    // caller's cursor index is kept as it is.
    if (!m_sort.isEmpty()) {
        if (d->fetchingAll)
            return; // the view is rebuilt once all rows are in
        rebuildView();
        ZQ_NOTIFY(layoutChanged());
        return;
    }
    // Unsorted: the rows that pass the filter go at the end of the view. With a view of 50 and 15
    // of 20 new rows passing, the signals cover rows 50 to 64.
    std::vector<RowRec *> visible;
    for (RowRec *r : added)
        if (passesFilter(*r))
            visible.push_back(r);
    if (!visible.empty())
        ZQ_NOTIFY(rowsAboutToBeInserted(before, before + int(visible.size()) - 1));
    d->view.insert(d->view.end(), visible.begin(), visible.end());
    const int after = int(d->view.size());
    if (after > before) {
        // A view that was empty gets its first row as current.
        if (m_cursor < 0)
            m_cursor = 0;
        ZQ_NOTIFY(rowsInserted(before, after - 1));
    }
}

void ClientDataSet::close()
{
    // Closing a closed dataset does nothing and fires no events.
    if (!isActive())
        return;
    fire(m_events.beforeClose);
    // The server's cursor is only closed when rows remain unread on it.
    if (d->connection && d->connection->isConnected() && !m_allFetched && !m_providerName.isEmpty()) {
        try {
            d->connection->close(m_providerName);
        } catch (const wire::RemoteError &) {
            // The cursor dies with the session anyway; closing locally must not fail.
        }
    }
    d->rows.clear();
    d->view.clear();
    d->deleted.clear();
    d->buffer.clear();
    d->editRow = nullptr;
    ++d->version;
    // Closed rows cannot be looked up, so the cached lookup indexes go too.
    d->lookupCache.clear();
    m_state = State::Inactive;
    m_cursor = -1;
    m_bof = m_eof = true;
    // Marked as fully fetched so that nothing is fetched for a closed dataset.
    m_allFetched = true;
    d->packetsRead = 0;
    m_bufferModified = false;
    // Fields created by the provider stay until the next open decides about them.
    ZQ_NOTIFY(layoutChanged());
    ZQ_NOTIFY(stateChanged(m_state));
    ZQ_NOTIFY(scrolled(m_cursor));
    fire(m_events.afterClose);
}

void ClientDataSet::refresh()
{
    // Refused while changes are pending, because re-reading would lose them.
    if (!isActive())
        throw DataSetError(QStringLiteral("数据集 %1 未打开").arg(objectName()));
    checkBrowseMode();
    if (changeCount() > 0)
        throw DataSetError(QStringLiteral("数据集 %1 有未提交的修改，不能刷新").arg(objectName()));
    fire(m_events.beforeRefresh);
    // Remember the current row by its key fields to find it again.
    QStringList keyNames;
    // Only Key and Identity fields the provider delivers, and that are not lazy, identify the row;
    // lazy values may not have been read.
    for (const auto &f : m_fields)
        if (f->m_inProvider && !f->m_lazy &&
            (f->m_role == UpdateRole::Key || f->m_role == UpdateRole::Identity))
            keyNames << f->fieldName();
    QVariantList keyValues;
    const int oldRow = m_cursor;
    if (m_cursor >= 0)
        for (const QString &k : keyNames)
            keyValues << fieldByName(k).value();
    // Events other than the four open and close ones still fire during the reopen.
    const auto events = m_events;
    // Re-open without the open/close events: this is one refresh, not a close and an open.
    m_events.beforeOpen = m_events.afterOpen = m_events.beforeClose = m_events.afterClose = nullptr;
    try {
        // Controls are disabled around the close and open so that listeners receive one replay
        // instead of the intermediate states.
        disableControls();
        close();
        open();
    } catch (...) {
        // On failure the events and the control count are restored before rethrowing; the dataset
        // may be left closed.
        m_events = events;
        enableControls();
        throw;
    }
    m_events = events;
    // The row is found again by its key values. Without key fields, the old position is kept,
    // clamped to the new row count: 7 becomes 4 when five rows remain.
    if (!keyNames.isEmpty() && m_cursor >= 0 && !keyValues.isEmpty()) {
        const int r = findRow(keyNames.join(QLatin1Char(';')), keyValues, {});
        if (r >= 0)
            m_cursor = r;
    } else if (oldRow >= 0 && !d->view.empty()) {
        m_cursor = std::min(oldRow, int(d->view.size()) - 1);
    }
    m_bof = m_cursor <= 0;
    m_eof = d->view.empty();
    // Forced so that enableControls replays even when nothing was swallowed.
    d->pendingNotify = true;
    enableControls();
    fire(m_events.afterRefresh);
}

void ClientDataSet::emptyDataSet()
{
    // Drops every row and the whole change log without logging any deletion; fields and the open
    // state stay.
    if (!isActive())
        throw DataSetError(QStringLiteral("数据集 %1 未打开").arg(objectName()));
    if (isEditing())
        cancel();
    d->rows.clear();
    d->view.clear();
    d->deleted.clear();
    ++d->version;
    m_cursor = -1;
    m_bof = m_eof = true;
    ZQ_NOTIFY(layoutChanged());
    ZQ_NOTIFY(scrolled(m_cursor));
    ZQ_NOTIFY(dataChanged(nullptr));
}

int ClientDataSet::execute()
{
    // Runs the command on the server and returns the connection's count; the rows are not touched.
    if (!d->connection || m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("数据集 %1 没有提供者，不能执行语句").arg(objectName()));
    return d->connection->execute(m_providerName, m_commandText, m_params);
}

bool ClientDataSet::fetchMore()
{
    // 50 rows when no packet size is set.
    return fetchPacket(m_packetRecords > 0 ? m_packetRecords : 50);
}

bool ClientDataSet::fetchPacket(int rows)
{
    // False without a request when closed, fully fetched or without a connection.
    if (!isActive() || m_allFetched || !d->connection)
        return false;
    wire::DataPacket packet = d->connection->fetch(m_providerName, rows);
    // Counted even when the packet turns out empty.
    ++d->packetsRead;
    // An empty packet ends the reading even if the server did not say so.
    m_allFetched = packet.eof || packet.rows.isEmpty();
    if (packet.rows.isEmpty())
        return false;
    appendRows(std::move(packet.rows));
    return true;
}

void ClientDataSet::fetchAll()
{
    if (m_allFetched || !isActive())
        return;
    disableControls();
    // The rest in one request (-1: every remaining row) rather than packet by packet: a list of
    // 100,000 rows in packets of 50 took 2,000 round trips, and a sorted one re-sorted the whole
    // view after each of them.
    d->fetchingAll = true;
    try {
        // The server may answer -1 with fewer rows and no eof, so the loop asks again until eof or
        // an empty packet.
        while (!m_allFetched)
            if (!fetchPacket(-1))
                break;
    } catch (...) {
        // The rows that did arrive stay; a sorted view sorts them in before the error propagates.
        d->fetchingAll = false;
        if (!m_sort.isEmpty())
            rebuildView(); // the rows that did arrive take their places
        d->pendingNotify = true;
        enableControls();
        throw;
    }
    d->fetchingAll = false;
    if (!m_sort.isEmpty())
        rebuildView();
    d->pendingNotify = true;
    enableControls();
}

int ClientDataSet::packetsRead() const
{
    return d->packetsRead;
}

// ---- view ------------------------------------------------------------------------------------

bool ClientDataSet::passesFilter(const RowRec &row) const
{
    // Without a predicate, filtering is on in name only and every row shows.
    if (!m_filtered || !m_events.onFilterRecord)
        return true;
    return m_events.onFilterRecord(Record(this, &row.values));
}

// With 10 rows and a filter that keeps 4, the view lists those 4 in load order, then sorts them
// when a sort is set.
void ClientDataSet::rebuildView()
{
    // Built aside and swapped in: a filter that throws leaves the view as it was.
    std::vector<RowRec *> view;
    view.reserve(d->rows.size());
    for (const auto &r : d->rows)
        if (r->pendingInsert || passesFilter(*r))
            view.push_back(r.get());
    if (m_sort.isEmpty()) {
        d->view.swap(view);
        return;
    }
    // Sorting works on positions: order holds 0..n-1 and is stable-sorted by the keys, then mapped
    // back to rows. Rows equal on every key keep their load order.
    const size_t n = view.size();
    // Lookup values are not in the rows: they are computed once and held here.
    std::vector<std::vector<QVariant>> held;
    std::vector<SortColumn> keys;
    for (const SortField &s : m_sort) {
        const Field *f = findField(s.field);
        // A sort name without a field is skipped.
        if (!f)
            continue;
        std::vector<const QVariant *> values(n);
        if (f->m_kind == FieldKind::Lookup) {
            // Growing held moves the inner vectors; a moved std::vector keeps its elements where
            // they are, so the pointers taken into them stay valid.
            std::vector<QVariant> &lookups = held.emplace_back(n);
            for (size_t i = 0; i < n; ++i) {
                lookups[i] = storedValue(view[i]->values, f->index());
                values[i] = &lookups[i];
            }
        } else {
            // Pointers go straight into the rows' own values, without copies.
            for (size_t i = 0; i < n; ++i)
                values[i] = &view[i]->values.at(f->index());
        }
        keys.emplace_back(std::move(values), s.descending, s.caseInsensitive);
    }
    std::vector<quint32> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = quint32(i);
    // The first key that differs decides. Sorting by A ascending then B descending puts (1, y)
    // before (1, x), because A ties and B decides.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        for (const SortColumn &k : keys)
            if (const int c = k.compare(a, b); c != 0)
                return c < 0;
        return false;
    });
    std::vector<RowRec *> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = view[order[i]];
    d->view.swap(sorted);
}

// Keeps the given row current wherever the rebuild puts it. If it is gone or null, the old
// position is clamped: cursor 7 with 5 rows left becomes 4.
void ClientDataSet::relayout(RowRec *keep)
{
    rebuildView();
    int row = -1;
    if (keep)
        for (int i = 0; i < int(d->view.size()); ++i)
            if (d->view[size_t(i)] == keep) {
                row = i;
                break;
            }
    if (row < 0)
        row = d->view.empty() ? -1 : std::clamp(m_cursor, 0, int(d->view.size()) - 1);
    m_cursor = row;
    m_bof = m_cursor <= 0;
    m_eof = d->view.empty();
    ZQ_NOTIFY(layoutChanged());
    ZQ_NOTIFY(scrolled(m_cursor));
    ZQ_NOTIFY(dataChanged(nullptr));
}

int ClientDataSet::recordCount() const
{
    // Counts the view only, so filtered-out rows and rows not yet fetched are not included.
    return int(d->view.size());
}

int ClientDataSet::recNo() const
{
    // One-based; 0 when there is no current row.
    return m_cursor < 0 ? 0 : m_cursor + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    setCurrentRow(recNo - 1);
}

void ClientDataSet::setCurrentRow(int row)
{
    if (!isActive() || row == m_cursor)
        return;
    // Posting or dropping the pending row may shift the rows: aim at the row, not the number.
    const Bookmark target = bookmarkAt(row);
    checkBrowseMode();
    // A row that left the view, or a number beyond it, falls back to the clamped number.
    int r = target ? rowOfBookmark(target) : -1;
    if (r < 0)
        r = std::clamp(row, 0, std::max(0, int(d->view.size()) - 1));
    // moveBy moves relative to the cursor, so reading on may fetch more rows on the way.
    moveBy(r - m_cursor);
}

ClientDataSet::Bookmark ClientDataSet::bookmark() const
{
    // 0 means no current row.
    if (m_cursor < 0 || m_cursor >= int(d->view.size()))
        return 0;
    return d->view[size_t(m_cursor)]->id;
}

bool ClientDataSet::bookmarkValid(Bookmark bookmark) const
{
    return rowOfBookmark(bookmark) >= 0;
}

int ClientDataSet::rowOfBookmark(Bookmark bookmark) const
{
    // Only view rows have a position, so a filtered-out row's bookmark is invalid.
    if (bookmark == 0)
        return -1;
    for (int i = 0; i < int(d->view.size()); ++i)
        if (d->view[size_t(i)]->id == bookmark)
            return i;
    return -1;
}

bool ClientDataSet::gotoBookmark(Bookmark bookmark)
{
    const int row = rowOfBookmark(bookmark);
    if (row < 0)
        return false;
    // checkBrowseMode may post and re-sort or re-filter, so the position is looked up again
    // afterwards.
    checkBrowseMode();
    const int target = rowOfBookmark(bookmark); // posting may have moved rows
    if (target < 0)
        return false;
    scrollTo(target, false);
    return true;
}

// ---- navigation ------------------------------------------------------------------------------

void ClientDataSet::checkActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("数据集 %1 未打开").arg(objectName()));
}

void ClientDataSet::scrollTo(int row, bool setEdges)
{
    // The scroll events fire even when the cursor ends up where it was; the signals go out only on
    // a real move.
    fire(m_events.beforeScroll);
    const int old = m_cursor;
    m_cursor = d->view.empty() ? -1 : std::clamp(row, 0, int(d->view.size()) - 1);
    // With setEdges the caller sets bof and eof itself, as first and last do after this call.
    if (!setEdges) {
        m_bof = false;
        m_eof = d->view.empty();
    }
    if (old != m_cursor) {
        ZQ_NOTIFY(scrolled(m_cursor));
        ZQ_NOTIFY(dataChanged(nullptr));
    }
    fire(m_events.afterScroll);
}

void ClientDataSet::first()
{
    checkActive();
    // A pending edit is posted or dropped before moving.
    checkBrowseMode();
    scrollTo(0, true);
    m_bof = true;
    m_eof = d->view.empty();
}

void ClientDataSet::last()
{
    checkActive();
    checkBrowseMode();
    // Every row is read first, so the row reached is the true last one, not just the last one
    // fetched.
    fetchAll();
    scrollTo(int(d->view.size()) - 1, true);
    m_eof = true;
    m_bof = d->view.empty();
}

void ClientDataSet::next()
{
    moveBy(1);
}
void ClientDataSet::prior()
{
    moveBy(-1);
}

// Returns how far the cursor really moved. With 10 fully fetched rows and the cursor at 8,
// moveBy(5) stops at 9, sets eof and returns 1.
int ClientDataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (distance == 0)
        return 0;
    if (distance > 0) {
        // Moving forward fetches packets until the target row exists or the server runs out.
        while (m_cursor + distance >= int(d->view.size()) && !m_allFetched)
            if (!fetchMore())
                break;
        // Already at the end with eof set: no move and no events. Likewise at the start with bof
        // set when moving back.
        if (m_eof && m_cursor >= int(d->view.size()) - 1)
            return 0;
    } else if (m_bof && m_cursor <= 0) {
        return 0;
    }
    fire(m_events.beforeScroll);
    const int old = m_cursor;
    const int last = int(d->view.size()) - 1;
    int target = m_cursor + distance;
    m_bof = m_eof = false;
    if (target > last) {
        target = last;
        m_eof = true;
    }
    if (target < 0) {
        target = d->view.empty() ? -1 : 0;
        m_bof = true;
    }
    // An empty view sets both flags and leaves the cursor at -1.
    if (d->view.empty())
        m_bof = m_eof = true;
    m_cursor = target;
    if (old != m_cursor) {
        ZQ_NOTIFY(scrolled(m_cursor));
        ZQ_NOTIFY(dataChanged(nullptr));
    }
    fire(m_events.afterScroll);
    return m_cursor - old;
}

// ---- editing ---------------------------------------------------------------------------------

void ClientDataSet::checkCanModify() const
{
    // A closed dataset fails with the closed error before the read-only one.
    checkActive();
    if (m_readOnly)
        throw DataSetError(QStringLiteral("数据集 %1 是只读的，不能修改").arg(objectName()));
}

void ClientDataSet::setState(State state)
{
    // Unchanged states emit nothing.
    if (m_state == state)
        return;
    m_state = state;
    ZQ_NOTIFY(stateChanged(m_state));
}

void ClientDataSet::beginInsert(bool appendAtEnd)
{
    checkActive();
    checkBrowseMode();
    checkCanModify();
    fire(m_events.beforeInsert);
    fire(m_events.beforeScroll);
    // Appending reads every row first, so the new row really ends up last.
    if (appendAtEnd)
        fetchAll();
    // Remembered so that a cancel returns to the row that was current.
    d->rowBeforeInsert = m_cursor >= 0 ? d->view[size_t(m_cursor)] : nullptr;
    auto row = std::make_unique<RowRec>();
    row->id = d->nextId++;
    row->values.resize(fieldCount());
    row->pendingInsert = true;
    RowRec *raw = row.get();
    int viewPos;
    // Without a current row the new row goes first in the load order and in the view; append puts
    // it last in both.
    if (appendAtEnd || m_cursor < 0) {
        viewPos = appendAtEnd ? int(d->view.size()) : 0;
        if (appendAtEnd)
            d->rows.push_back(std::move(row));
        else
            d->rows.insert(d->rows.begin(), std::move(row));
    } else {
        // An insert goes before the current row in both lists, so load order and view position
        // agree.
        viewPos = m_cursor;
        RowRec *before = d->view[size_t(m_cursor)];
        auto it = findOwned(d->rows, before);
        d->rows.insert(it, std::move(row));
    }
    ZQ_NOTIFY(rowsAboutToBeInserted(viewPos, viewPos));
    d->view.insert(d->view.begin() + viewPos, raw);
    d->editRow = raw;
    // The buffer starts as a copy of the empty row: every slot null.
    d->buffer = raw->values;
    m_cursor = viewPos;
    m_bof = m_eof = false;
    m_state = State::Insert;
    ZQ_NOTIFY(rowsInserted(viewPos, viewPos));
    // If onNewRecord throws, the new row is removed and the dataset returns to Browse before the
    // error propagates.
    try {
        fire(m_events.onNewRecord);
    } catch (...) {
        discardPendingInsert();
        m_state = State::Browse;
        ZQ_NOTIFY(scrolled(m_cursor));
        throw;
    }
    // Values set by onNewRecord do not count as the user's. Moving away without typing therefore
    // cancels the insert in checkBrowseMode rather than posting a row of defaults.
    m_bufferModified = false;
    ZQ_NOTIFY(stateChanged(m_state));
    ZQ_NOTIFY(scrolled(m_cursor));
    ZQ_NOTIFY(dataChanged(nullptr));
    fire(m_events.afterInsert);
    fire(m_events.afterScroll);
}

void ClientDataSet::append()
{
    beginInsert(true);
}
void ClientDataSet::insert()
{
    beginInsert(false);
}

void ClientDataSet::discardPendingInsert()
{
    // Used on every path that drops an insert; without a pending row it only clears the buffer.
    RowRec *raw = d->editRow;
    d->editRow = nullptr;
    d->buffer.clear();
    if (!raw)
        return;
    int pos = -1;
    for (int i = 0; i < int(d->view.size()); ++i)
        if (d->view[size_t(i)] == raw) {
            pos = i;
            break;
        }
    if (pos >= 0) {
        ZQ_NOTIFY(rowsAboutToBeRemoved(pos, pos));
        d->view.erase(d->view.begin() + pos);
    }
    auto it = findOwned(d->rows, raw);
    // Erasing the owning slot destroys the row.
    if (it != d->rows.end())
        d->rows.erase(it);
    if (pos >= 0)
        ZQ_NOTIFY(rowsRemoved(pos, pos));
    // Back to the row that was current before the insert.
    int back = -1;
    // The row that was current before the insert becomes current again. If it is gone, the removed
    // row's position is clamped instead.
    for (int i = 0; d->rowBeforeInsert && i < int(d->view.size()); ++i)
        if (d->view[size_t(i)] == d->rowBeforeInsert) {
            back = i;
            break;
        }
    d->rowBeforeInsert = nullptr;
    if (d->view.empty())
        m_cursor = -1;
    else
        m_cursor = back >= 0 ? back : std::clamp(pos >= 0 ? pos : m_cursor, 0, int(d->view.size()) - 1);
    m_bof = m_cursor <= 0;
    m_eof = d->view.empty();
}

void ClientDataSet::edit()
{
    // Already editing or inserting: nothing happens, and the buffer keeps what was typed.
    if (isEditing())
        return;
    checkActive();
    // Editing an empty view starts an insert instead.
    if (d->view.empty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(m_events.beforeEdit);
    RowRec *row = d->view[size_t(m_cursor)];
    d->editRow = row;
    // The buffer is a full copy, so the stored row keeps its values until post.
    d->buffer = row->values;
    m_bufferModified = false;
    setState(State::Edit);
    ZQ_NOTIFY(dataChanged(nullptr));
    fire(m_events.afterEdit);
}

void ClientDataSet::post()
{
    if (!isEditing())
        return;
    // Bound controls write what the user typed before the checks run.
    Q_EMIT aboutToPost();
    if (!isEditing())
        return;
    fire(m_events.beforePost);
    // Required data fields must hold a value, and for textual fields a non-empty text. A failure
    // throws before anything is stored, leaving the edit and its buffer in place.
    for (const auto &f : m_fields) {
        if (f->m_required && f->m_kind == FieldKind::Data) {
            const QVariant v = d->buffer.at(f->index());
            if (isNullValue(v) || (f->isTextual() && v.toString().isEmpty()))
                throw DataSetError(QStringLiteral("'%1'必须有值").arg(f->displayLabel()));
        }
    }
    RowRec *row = d->editRow;
    const bool inserting = m_state == State::Insert;
    // Only data fields are stored from the buffer; calculated ones are recomputed.
    bool changed = false;
    // Only data fields decide whether the row changed; a calculated value that differs alone does
    // not count.
    for (const auto &f : m_fields) {
        if (f->m_kind != FieldKind::Data)
            continue;
        const int i = f->index();
        if (!sameValue(row->values.at(i), d->buffer.at(i)))
            changed = true;
    }
    if (inserting) {
        row->values = d->buffer;
        row->pendingInsert = false;
        // With the change log off, a posted insert leaves no change record behind.
        row->status = m_logChanges ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
        if (m_logChanges)
            row->changeSeq = d->nextSeq++;
    } else if (changed) {
        // The first modification saves the originals and the change order. Later modifications of
        // the same row keep both.
        if (m_logChanges && row->status == UpdateStatus::Unmodified) {
            row->original = row->values;
            row->status = UpdateStatus::Modified;
            row->changeSeq = d->nextSeq++;
        }
        row->values = d->buffer;
        // A modification back to the originals is no change any more.
        if (row->status == UpdateStatus::Modified) {
            bool same = true;
            for (const auto &f : m_fields)
                if (f->m_kind == FieldKind::Data &&
                    !sameValue(row->original.at(f->index()), row->values.at(f->index())))
                    same = false;
            if (same) {
                row->status = UpdateStatus::Unmodified;
                row->original.clear();
            }
        }
    }
    // Calculated fields are recomputed from the stored values.
    calculateRow(*row);
    d->editRow = nullptr;
    d->buffer.clear();
    m_bufferModified = false;
    ++d->version;
    m_state = State::Browse;
    ZQ_NOTIFY(stateChanged(m_state));
    // A sorted or filtered view may move or hide the posted row; relayout keeps it current when it
    // stays visible.
    if (!m_sort.isEmpty() || (m_filtered && m_events.onFilterRecord)) {
        relayout(row);
    } else {
        ZQ_NOTIFY(rowChanged(m_cursor));
        ZQ_NOTIFY(dataChanged(nullptr));
    }
    fire(m_events.afterPost);
}

void ClientDataSet::cancel()
{
    if (!isEditing())
        return;
    fire(m_events.beforeCancel);
    // Cancelling an insert removes the row; cancelling an edit only drops the buffer, so the
    // stored row was never touched.
    if (m_state == State::Insert) {
        discardPendingInsert();
    } else {
        d->editRow = nullptr;
        d->buffer.clear();
    }
    m_bufferModified = false;
    m_state = State::Browse;
    ZQ_NOTIFY(stateChanged(m_state));
    if (m_cursor >= 0)
        ZQ_NOTIFY(rowChanged(m_cursor));
    ZQ_NOTIFY(scrolled(m_cursor));
    ZQ_NOTIFY(dataChanged(nullptr));
    fire(m_events.afterCancel);
}

void ClientDataSet::remove()
{
    checkActive();
    // Deleting the row being inserted is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (d->view.empty())
        throw DataSetError(QStringLiteral("数据集 %1 是空的，不能删除").arg(objectName()));
    checkCanModify();
    fire(m_events.beforeDelete);
    fire(m_events.beforeScroll);
    // An edit in progress is dropped without being posted.
    if (m_state == State::Edit) {
        d->editRow = nullptr;
        d->buffer.clear();
        m_bufferModified = false;
        m_state = State::Browse;
        ZQ_NOTIFY(stateChanged(m_state));
    }
    const int pos = m_cursor;
    RowRec *raw = d->view[size_t(pos)];
    ZQ_NOTIFY(rowsAboutToBeRemoved(pos, pos));
    d->view.erase(d->view.begin() + pos);
    auto it = findOwned(d->rows, raw);
    // The row leaves the owning list, and the unique_ptr now holds it.
    std::unique_ptr<RowRec> owned = std::move(*it);
    d->rows.erase(it);
    // A logged row keeps its first originals and goes to the deleted list. An inserted row never
    // applied just disappears, and so does any row while the log is off.
    if (m_logChanges && owned->status != UpdateStatus::Inserted) {
        if (owned->original.isEmpty())
            owned->original = owned->values;
        owned->status = UpdateStatus::Deleted;
        owned->changeSeq = d->nextSeq++;
        d->deleted.push_back(std::move(owned));
    }
    ++d->version;
    // The cursor keeps its position, so the next row becomes current, or the previous one when the
    // last row was deleted.
    m_cursor = d->view.empty() ? -1 : std::min(pos, int(d->view.size()) - 1);
    m_bof = m_cursor <= 0;
    m_eof = d->view.empty();
    ZQ_NOTIFY(rowsRemoved(pos, pos));
    ZQ_NOTIFY(scrolled(m_cursor));
    ZQ_NOTIFY(dataChanged(nullptr));
    fire(m_events.afterDelete);
    fire(m_events.afterScroll);
}

// Called before any move or reread. A modified buffer is posted, and post may throw for a missing
// required value, leaving the edit open. An untouched buffer is cancelled.
void ClientDataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    Q_EMIT aboutToPost();
    if (!isEditing())
        return;
    if (m_bufferModified)
        post();
    else
        cancel();
}

// An unknown field name or a refused value cancels the new row before the error propagates, so no
// half-filled row stays.
void ClientDataSet::appendRecord(const QVariantMap &values)
{
    append();
    try {
        for (auto it = values.begin(); it != values.end(); ++it)
            fieldByName(it.key()).setValue(it.value());
        post();
    } catch (...) {
        if (isEditing())
            cancel();
        throw;
    }
}

ClientDataSet::UpdateStatus ClientDataSet::updateStatus() const
{
    if (m_cursor < 0 || m_cursor >= int(d->view.size()))
        return UpdateStatus::Unmodified;
    const RowRec *r = d->view[size_t(m_cursor)];
    // A row not posted yet reports Inserted, though its stored status is still Unmodified.
    return r->pendingInsert ? UpdateStatus::Inserted : r->status;
}

// ---- values ----------------------------------------------------------------------------------

const QVariantList *ClientDataSet::activeValues() const
{
    // The order is: the row being calculated, then the edit buffer, then the current row.
    if (d->calcValues)
        return d->calcValues;
    if (isEditing())
        return &d->buffer;
    if (m_cursor < 0 || m_cursor >= int(d->view.size()))
        return nullptr;
    return &d->view[size_t(m_cursor)]->values;
}

QVariant ClientDataSet::storedValue(const QVariantList &values, int fieldIndex) const
{
    const Field *f = field(fieldIndex);
    if (!f)
        return {};
    // Lookup values are never stored; they are worked out from the other dataset on each read.
    if (f->m_kind == FieldKind::Lookup)
        return lookupValue(*f, values);
    // An index past the list gives null.
    return values.value(fieldIndex);
}

QVariant ClientDataSet::currentValue(int fieldIndex) const
{
    const QVariantList *values = activeValues();
    if (!values)
        return {};
    const Field *f = field(fieldIndex);
    // A lazy field is fetched on its first read, except during a calculation.
    if (f && f->m_lazy && f->m_inProvider && !d->calcValues)
        const_cast<ClientDataSet *>(this)->ensureLazy(fieldIndex);
    // ensureLazy may have filled the buffer, so it is read again.
    values = activeValues();
    return storedValue(*values, fieldIndex);
}

void ClientDataSet::ensureLazy(int fieldIndex)
{
    if (m_cursor < 0 || !d->connection || m_providerName.isEmpty())
        return;
    RowRec *row = isEditing() ? d->editRow : d->view[size_t(m_cursor)];
    // Rows not on the server yet have nothing to fetch; each field is asked for once per row.
    if (!row || row->pendingInsert || row->status == UpdateStatus::Inserted ||
        row->lazyFetched.contains(fieldIndex))
        return;
    // The row is found by its key fields, else its identity fields, else every other field
    // (lazy ones never: their values are what is being asked for).
    QVariantMap keys;
    // Example: with fields ID (Key), Name and Photo (lazy), Photo is asked for by ID alone. With
    // no Key or Identity roles, ID and Name together identify the row. Originals are sent, so a
    // locally edited row is found by its server values.
    for (const UpdateRole role : {UpdateRole::Key, UpdateRole::Identity}) {
        for (const auto &f : m_fields)
            if (f->m_inProvider && !f->m_lazy && f->m_role == role)
                keys.insert(f->fieldName(), row->originals().at(f->index()));
        if (!keys.isEmpty())
            break;
    }
    if (keys.isEmpty())
        for (const auto &f : m_fields)
            if (f->m_inProvider && !f->m_lazy)
                keys.insert(f->fieldName(), row->originals().at(f->index()));
    const QVariant v = d->connection->fetchBlob(m_providerName, field(fieldIndex)->fieldName(), keys);
    // Marked fetched even when the server gives null, so a field is asked for only once.
    row->lazyFetched.insert(fieldIndex);
    // Only null slots are filled, so a value the user already set stays.
    if (isNullValue(row->values.at(fieldIndex)))
        row->values[fieldIndex] = v;
    if (!row->original.isEmpty() && isNullValue(row->original.at(fieldIndex)))
        row->original[fieldIndex] = v;
    if (isEditing() && d->editRow == row && isNullValue(d->buffer.at(fieldIndex)))
        d->buffer[fieldIndex] = v;
}

QVariant ClientDataSet::originalValue(int fieldIndex) const
{
    if (m_cursor < 0 || m_cursor >= int(d->view.size()))
        return {};
    const RowRec *row = d->view[size_t(m_cursor)];
    // Inserted rows have no originals; for unchanged rows the originals are the current values.
    if (row->pendingInsert || row->status == UpdateStatus::Inserted)
        return {};
    return row->originals().value(fieldIndex);
}

void ClientDataSet::setCurrentValue(Field &f, const QVariant &value)
{
    const int i = f.index();
    // Inside a calculation only calculated fields can be written, and they go to the row being
    // calculated.
    if (d->calcValues) {
        if (f.m_kind != FieldKind::Calculated)
            throw DataSetError(QStringLiteral("计算字段事件中不能修改字段 %1").arg(f.fieldName()));
        (*d->calcValues)[i] = f.convert(value);
        return;
    }
    if (f.m_kind != FieldKind::Data)
        throw DataSetError(QStringLiteral("字段 %1 不能修改").arg(f.displayLabel()));
    if (!isEditing())
        throw DataSetError(QStringLiteral("数据集 %1 不在编辑或插入状态").arg(objectName()));
    if (f.m_readOnly)
        throw DataSetError(QStringLiteral("字段 '%1' 是只读的").arg(f.displayLabel()));
    // The conversion and onValidate may throw before the buffer changes.
    const QVariant v = f.convert(value);
    if (f.onValidate)
        f.onValidate(f, v);
    const bool differs = !sameValue(d->buffer.at(i), v);
    d->buffer[i] = v;
    m_bufferModified = true;
    // Calculated fields are recomputed only when the value actually changed.
    if (m_events.onCalcFields && differs)
        calculateValues(d->buffer);
    if (m_cursor >= 0)
        ZQ_NOTIFY(rowChanged(m_cursor));
    ZQ_NOTIFY(dataChanged(&f));
    // onChange runs last, after the signals.
    if (f.onChange)
        f.onChange(f);
}

QVariant ClientDataSet::lookupValue(const Field &f, const QVariantList &values) const
{
    ClientDataSet *src = f.m_lookupDataSet;
    // Gives null when the source is missing or closed, so lookups work only while it is open.
    if (!src || !src->isActive())
        return {};
    QVariantList keys;
    for (const QString &k : splitFieldList(f.m_keyFields)) {
        const Field *kf = findField(k);
        // A key field that is missing or is itself a lookup gives null.
        if (!kf || kf->m_kind == FieldKind::Lookup)
            return {};
        keys << values.value(kf->index());
    }
    // A null key value gives null without searching.
    for (const QVariant &k : keys)
        if (isNullValue(k))
            return {};
    // For example, key fields "CustID", lookup key fields "ID" and result "Name" give the Name of
    // the source row whose ID equals this row's CustID.
    return src->lookup(f.m_lookupKeyFields, keys, f.m_lookupResultField);
}

void ClientDataSet::calculateValues(QVariantList &values)
{
    if (!m_events.onCalcFields)
        return;
    // Calculated slots are cleared first, so a value the handler no longer sets does not survive.
    // Without calculated fields the handler is not called at all.
    bool any = false;
    for (const auto &f : m_fields)
        if (f->m_kind == FieldKind::Calculated) {
            values[f->index()] = QVariant();
            any = true;
        }
    if (!any)
        return;
    // The previous target is saved and restored, even on a throw, so calculations can nest.
    QVariantList *saved = d->calcValues;
    d->calcValues = &values;
    const State savedState = m_state;
    m_state = State::CalcFields;
    try {
        m_events.onCalcFields(*this);
    } catch (...) {
        m_state = savedState;
        d->calcValues = saved;
        throw;
    }
    m_state = savedState;
    d->calcValues = saved;
}

void ClientDataSet::calculateRow(RowRec &row)
{
    calculateValues(row.values);
}

void ClientDataSet::recalculate()
{
    if (!isActive())
        return;
    // All stored rows are recalculated, filtered-out ones included; the version bump then
    // invalidates lookup indexes built on the old values.
    for (auto &r : d->rows)
        calculateRow(*r);
    if (isEditing())
        calculateValues(d->buffer);
    ++d->version;
    // A sort or filter may depend on calculated values, so the view is rebuilt around the current
    // row.
    relayout(m_cursor >= 0 ? d->view[size_t(m_cursor)] : nullptr);
}

void ClientDataSet::setEvents(const DataSetEvents &events)
{
    // Remembered so that removing a filter or calc handler also re-lays the view.
    const bool hadFilter = bool(m_events.onFilterRecord);
    const bool hadCalc = bool(m_events.onCalcFields);
    m_events = events;
    if (!isActive())
        return;
    const bool calcNow = bool(m_events.onCalcFields);
    const bool filterNow = bool(m_events.onFilterRecord);
    bool hasCalcFields = false;
    for (const auto &f : m_fields)
        hasCalcFields |= f->m_kind == FieldKind::Calculated;
    // A new calc handler recalculates every row.
    if (hasCalcFields && (calcNow || hadCalc)) {
        if (calcNow) {
            for (auto &r : d->rows)
                calculateRow(*r);
        }
    }
    // A filtered view is rebuilt when a filter predicate was set before or is set now. During an
    // edit the row is not kept, so the position is clamped instead.
    if (m_filtered && (hadFilter || filterNow))
        relayout(m_cursor >= 0 && !isEditing() ? d->view[size_t(m_cursor)] : nullptr);
    else if (hasCalcFields && calcNow)
        ZQ_NOTIFY(layoutChanged());
}

// ---- change log ------------------------------------------------------------------------------

int ClientDataSet::changeCount() const
{
    // Every deleted row counts; a row being inserted does not count until it is posted.
    int n = int(d->deleted.size());
    for (const auto &r : d->rows)
        if (!r->pendingInsert && r->status != UpdateStatus::Unmodified)
            ++n;
    return n;
}

// Sorted by change order, so the server gets the changes in the order they were made. Modifying
// the fifth row and then deleting the second sends the modification first.
std::vector<ClientDataSet::RowRec *> ClientDataSet::loggedRows() const
{
    std::vector<RowRec *> out;
    for (const auto &r : d->rows)
        if (!r->pendingInsert && r->status != UpdateStatus::Unmodified)
            out.push_back(r.get());
    for (const auto &r : d->deleted)
        out.push_back(r.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const RowRec *a, const RowRec *b) { return a->changeSeq < b->changeSeq; });
    return out;
}

// Only data fields the provider delivers are sent. An insert sends all new values and a delete
// sends the old ones. A modification sends old values for every known field and new values only
// where they differ: Name from A to B with Qty unchanged sends both old values but only the new
// Name.
wire::RowChange ClientDataSet::rowChange(const RowRec &row) const
{
    wire::RowChange ch;
    switch (row.status) {
    case UpdateStatus::Inserted:
        ch.kind = wire::RowChange::Kind::Insert;
        break;
    case UpdateStatus::Deleted:
        ch.kind = wire::RowChange::Kind::Delete;
        break;
    default:
        ch.kind = wire::RowChange::Kind::Modify;
        break;
    }
    for (const auto &f : m_fields) {
        if (!f->m_inProvider || f->m_kind != FieldKind::Data)
            continue;
        const int i = f->index();
        // A lazy value never read is unknown here: it is neither compared nor written.
        const bool unknownLazy = f->m_lazy && !row.lazyFetched.contains(i);
        switch (row.status) {
        case UpdateStatus::Inserted:
            ch.newValues.insert(f->fieldName(), row.values.at(i));
            break;
        case UpdateStatus::Deleted:
            if (!unknownLazy)
                ch.oldValues.insert(f->fieldName(), row.originals().at(i));
            break;
        default:
            if (!unknownLazy)
                ch.oldValues.insert(f->fieldName(), row.originals().at(i));
            if (!sameValue(row.originals().at(i), row.values.at(i)))
                ch.newValues.insert(f->fieldName(), row.values.at(i));
            break;
        }
    }
    return ch;
}

wire::ChangeSet ClientDataSet::changeSet() const
{
    wire::ChangeSet cs;
    for (const RowRec *r : loggedRows())
        cs << rowChange(*r);
    return cs;
}

// An accepted deletion frees the row for good; any other row leaves the log keeping its current
// values.
void ClientDataSet::acceptRow(RowRec *row)
{
    if (row->status == UpdateStatus::Deleted) {
        auto it = findOwned(d->deleted, row);
        if (it != d->deleted.end())
            d->deleted.erase(it);
        return;
    }
    row->status = UpdateStatus::Unmodified;
    row->original.clear();
    row->changeSeq = 0;
}

// An inserted row is destroyed. A deleted row is restored with its originals at the end of the
// load order, not its old place. A modified row gets its originals back.
void ClientDataSet::revertRow(RowRec *row)
{
    switch (row->status) {
    case UpdateStatus::Inserted: {
        auto it = findOwned(d->rows, row);
        if (it != d->rows.end())
            d->rows.erase(it);
        break;
    }
    case UpdateStatus::Deleted: {
        auto it = findOwned(d->deleted, row);
        if (it != d->deleted.end()) {
            std::unique_ptr<RowRec> owned = std::move(*it);
            d->deleted.erase(it);
            owned->values = owned->original;
            owned->original.clear();
            owned->status = UpdateStatus::Unmodified;
            owned->changeSeq = 0;
            calculateRow(*owned);
            d->rows.push_back(std::move(owned));
        }
        break;
    }
    case UpdateStatus::Modified:
        row->values = row->original;
        row->original.clear();
        row->status = UpdateStatus::Unmodified;
        row->changeSeq = 0;
        calculateRow(*row);
        break;
    case UpdateStatus::Unmodified:
        break;
    }
}

void ClientDataSet::mergeChangeLog()
{
    // Accepts every logged change locally, without the server; a pending edit is posted or dropped
    // first.
    checkBrowseMode();
    for (RowRec *r : loggedRows())
        acceptRow(r);
    ++d->version;
}

void ClientDataSet::cancelUpdates()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    RowRec *current = m_cursor >= 0 ? d->view[size_t(m_cursor)] : nullptr;
    const auto rows = loggedRows();
    // Undone newest first. The current row is cleared when it is an insert about to be destroyed,
    // so relayout never receives a freed pointer.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it == current && (*it)->status == UpdateStatus::Inserted)
            current = nullptr;
        revertRow(*it);
    }
    ++d->version;
    relayout(current);
}

void ClientDataSet::revertRecord()
{
    // Only the current row can be reverted, so a deleted row, which is not in the view, is
    // untouched.
    checkActive();
    if (isEditing())
        cancel();
    if (m_cursor < 0)
        return;
    RowRec *row = d->view[size_t(m_cursor)];
    // A reverted insert is destroyed, so relayout must not be given it.
    const bool removed = row->status == UpdateStatus::Inserted;
    revertRow(row);
    ++d->version;
    relayout(removed ? nullptr : row);
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    checkActive();
    // A pending edit is posted first, so it is part of the changes sent.
    checkBrowseMode();
    if (changeCount() == 0)
        return 0;
    if (!d->connection || m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("数据集 %1 没有提供者，不能提交修改").arg(objectName()));
    fire(m_events.beforeApplyUpdates);
    const std::vector<RowRec *> rows = loggedRows();
    wire::ChangeSet cs;
    for (const RowRec *r : rows)
        cs << rowChange(*r);
    // Row errors refer to positions in cs, which match positions in rows.
    const wire::ApplyResult result = d->connection->apply(m_providerName, cs, maxErrors);

    QHash<int, const wire::RowError *> failed;
    // Errors for positions outside the change set are ignored.
    for (const wire::RowError &e : result.errors)
        if (e.index >= 0 && e.index < int(rows.size()))
            failed.insert(e.index, &e);
    // Also counts errors the server reported only in its count.
    const int errorCount = std::max(result.errorCount, int(failed.size()));
    // Past the tolerance the server keeps nothing: every change stays in the log.
    const bool keptNothing = maxErrors >= 0 && errorCount > maxErrors;
    RowRec *current = m_cursor >= 0 && m_cursor < int(d->view.size()) ? d->view[size_t(m_cursor)] : nullptr;
    // Changes that succeeded leave the log; failed ones stay for reconcile.
    if (!keptNothing)
        for (int i = 0; i < int(rows.size()); ++i)
            if (!failed.contains(i))
                acceptRow(rows[size_t(i)]);

    bool stop = false;
    // Failed rows are reconciled in change order. Abort stops asking, and the remaining rows stay
    // logged.
    for (int i = 0; i < int(rows.size()) && !stop; ++i) {
        const wire::RowError *err = failed.value(i);
        if (!err)
            continue;
        RowRec *row = rows[size_t(i)];
        ReconcileError re;
        re.kind = row->status == UpdateStatus::Inserted  ? UpdateKind::Insert
                  : row->status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                         : UpdateKind::Modify;
        re.message = err->message;
        re.currentValues = err->current;
        // Insert reports every field as changed, a modification only the differing ones, and a
        // deletion none.
        for (const auto &f : m_fields) {
            if (f->m_kind != FieldKind::Data)
                continue;
            const int c = f->index();
            if (re.kind != UpdateKind::Insert)
                re.oldValues.insert(f->fieldName(), row->originals().at(c));
            re.newValues.insert(f->fieldName(), row->values.at(c));
            if (re.kind == UpdateKind::Insert || !sameValue(row->originals().at(c), row->values.at(c)))
                if (re.kind != UpdateKind::Delete)
                    re.changedFields << f->fieldName();
        }
        // With no handler, or on Skip, the row stays logged for the next apply.
        ReconcileAction action = ReconcileAction::Skip;
        if (m_events.onReconcileError)
            action = m_events.onReconcileError(*this, re);
        switch (action) {
        case ReconcileAction::Skip:
            break;
        case ReconcileAction::Abort:
            stop = true;
            break;
        case ReconcileAction::Merge:
            // The server's values become the originals, so the next apply compares against them.
            // Fields the user changed keep the user's values; a row with no current values on the
            // server is left as it was.
            if (re.kind != UpdateKind::Insert && !re.currentValues.isEmpty()) {
                if (row->original.isEmpty())
                    row->original = row->values;
                for (auto it = re.currentValues.begin(); it != re.currentValues.end(); ++it)
                    if (const Field *f = findField(it.key()); f && f->m_kind == FieldKind::Data)
                        row->original[f->index()] = f->convert(it.value());
                // Fields the user did not change take the server's values too.
                for (auto it = re.currentValues.begin(); it != re.currentValues.end(); ++it)
                    if (const Field *f = findField(it.key());
                        f && f->m_kind == FieldKind::Data && !re.changedFields.contains(f->fieldName()))
                        row->values[f->index()] = f->convert(it.value());
                calculateRow(*row);
            }
            break;
        // Writes re.newValues back into the row; the row stays logged for the next apply.
        case ReconcileAction::Correct:
            for (auto it = re.newValues.begin(); it != re.newValues.end(); ++it)
                if (const Field *f = findField(it.key()); f && f->m_kind == FieldKind::Data)
                    row->values[f->index()] = f->convert(it.value());
            calculateRow(*row);
            break;
        case ReconcileAction::Cancel:
            // The current row is cleared when it is an insert about to be destroyed.
            if (row == current && row->status == UpdateStatus::Inserted)
                current = nullptr;
            revertRow(row);
            break;
        // The change is reverted and the server's current values are written over the row. A
        // restored deletion sits at the end of rows, hence rows.back(). Without current values the
        // row is gone on the server and is removed here.
        case ReconcileAction::Refresh: {
            const bool wasInsert = row->status == UpdateStatus::Inserted;
            revertRow(row);
            RowRec *target = nullptr;
            if (!wasInsert) {
                if (re.kind == UpdateKind::Delete)
                    target = d->rows.empty() ? nullptr : d->rows.back().get(); // restored at the end
                else
                    target = row;
            }
            if (target && !re.currentValues.isEmpty()) {
                for (auto it = re.currentValues.begin(); it != re.currentValues.end(); ++it)
                    if (const Field *f = findField(it.key()); f && f->m_kind == FieldKind::Data)
                        target->values[f->index()] = f->convert(it.value());
                calculateRow(*target);
            } else if (target) {
                // Gone on the server: the row goes here too.
                if (target == current)
                    current = nullptr;
                auto it2 = findOwned(d->rows, target);
                if (it2 != d->rows.end())
                    d->rows.erase(it2);
            } else if (row == current) {
                current = nullptr;
            }
            break;
        }
        }
    }
    // Lookup indexes rebuild; the view is re-laid around the row that was current, unless it was
    // removed.
    ++d->version;
    relayout(current);
    fire(m_events.afterApplyUpdates);
    return errorCount;
}

// ---- sort, filter, search --------------------------------------------------------------------

void ClientDataSet::setSortFields(const QList<SortField> &fields)
{
    // Every name is checked before anything changes, so a bad list leaves the old sort.
    for (const SortField &s : fields)
        fieldByName(s.field); // unknown names refused before anything changes
    if (isActive())
        checkBrowseMode();
    // The current row is taken before the remaining rows arrive: reading them re-sorts the
    // view, after which the cursor's position would name another row.
    RowRec *current = isActive() && m_cursor >= 0 ? d->view[size_t(m_cursor)] : nullptr;
    // The remaining rows are read while the sort is cleared, so appending them does not sort;
    // relayout below sorts once. On failure the old sort is put back and the rows that did arrive
    // are laid out.
    if (isActive() && !fields.isEmpty() && !m_allFetched) {
        // The rest is read with no order in place: the one sort below orders all rows.
        const QList<SortField> before = std::exchange(m_sort, {});
        try {
            fetchAll();
        } catch (...) {
            m_sort = before;
            relayout(current);
            throw;
        }
        m_sort = before;
    }
    m_sort = fields;
    // Cleared, so indexFieldNames reports this sort.
    m_sortViaIndex = false;
    if (!isActive())
        return;
    relayout(current);
}

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    // Each field sorts ascending and case-sensitively; an empty string clears the sort.
    QList<SortField> fields;
    for (const QString &n : splitFieldList(names))
        fields << SortField{n, false, false};
    setSortFields(fields);
}

QString ClientDataSet::indexFieldNames() const
{
    // A descending sort set by toggleSort is not reported as index field names.
    if (m_sortViaIndex)
        return {};
    QStringList names;
    for (const SortField &s : m_sort)
        names << s.field;
    return names.join(QLatin1Char(';'));
}

bool ClientDataSet::toggleSort(const QString &fieldName)
{
    const Field &f = fieldByName(fieldName);
    // The first toggle sorts ascending and returns false. The second sorts descending and returns
    // true. The third finds no index field names and sorts ascending again. A different field goes
    // descending when the current sort is an ascending index sort.
    if (indexFieldNames().isEmpty()) {
        setSortFields({SortField{f.fieldName(), false, false}});
        return false;
    }
    setSortFields({SortField{f.fieldName(), true, false}});
    m_sortViaIndex = true;
    return true;
}

std::optional<bool> ClientDataSet::sortDirection(const QString &fieldName) const
{
    // nullopt when the field is not a sort key; true means descending.
    for (const SortField &s : m_sort)
        if (s.field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return s.descending;
    return std::nullopt;
}

void ClientDataSet::setFilter(const std::function<bool(const Record &)> &predicate)
{
    // The predicate is always stored; the view is only rebuilt while filtering is on.
    if (isActive() && m_filtered)
        checkBrowseMode();
    const auto previous = m_events.onFilterRecord;
    m_events.onFilterRecord = predicate;
    if (isActive() && m_filtered) {
        try {
            relayout(m_cursor >= 0 ? d->view[size_t(m_cursor)] : nullptr);
        } catch (...) {
            m_events.onFilterRecord = previous; // a filter that fails is not taken
            throw;
        }
    }
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    // A pending edit is posted or dropped before the view changes.
    if (isActive())
        checkBrowseMode();
    m_filtered = filtered;
    if (!isActive())
        return;
    try {
        relayout(m_cursor >= 0 ? d->view[size_t(m_cursor)] : nullptr);
    } catch (...) {
        m_filtered = !filtered; // e.g. a value the filter cannot convert: the view stays
        throw;
    }
}

namespace
{
bool matches(const QVariant &stored, const QVariant &wanted, LocateOptions options)
{
    // A null wanted value matches only null, and a null stored value matches nothing else.
    if (isNullValue(wanted))
        return isNullValue(stored);
    if (isNullValue(stored))
        return false;
    if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString) {
        // A stored number against a text compares numerically unless a partial key is asked for:
        // stored 12.0 matches "12". With PartialKey, stored 123 matches "12" as text.
        if (isNumberType(stored) && !options.testFlag(LocateOption::PartialKey)) {
            bool ok = false;
            const double w = wanted.toString().trimmed().toDouble(&ok);
            if (ok)
                return stored.toDouble() == w;
        }
        // Dates compare as year-month-day text, so a partial key of year and month matches any
        // date stored in that month.
        const QString s = stored.typeId() == QMetaType::QDate
                              ? stored.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                              : stored.toString();
        const QString w = wanted.typeId() == QMetaType::QDate
                              ? wanted.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                              : wanted.toString();
        const Qt::CaseSensitivity cs =
            options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options.testFlag(LocateOption::PartialKey))
            return s.startsWith(w, cs);
        return s.compare(w, cs) == 0;
    }
    // Two non-text values are compared as in sorting, so an int 5 matches a double 5.0.
    return compareValues(stored, wanted, false) == 0;
}
} // namespace

int ClientDataSet::findRow(const QString &keyFields, const QVariantList &values, LocateOptions options) const
{
    const QStringList names = splitFieldList(keyFields);
    // The number of names must equal the number of values; an unknown name throws from
    // fieldByName.
    if (names.isEmpty() || names.size() != values.size())
        throw DataSetError(QStringLiteral("查找字段 '%1' 与值的个数不一致").arg(keyFields));
    std::vector<int> idx;
    for (const QString &n : names)
        idx.push_back(fieldByName(n).index());
    // Searches the view only, so rows hidden by the filter are never found; the first match in
    // view order wins.
    for (int r = 0; r < int(d->view.size()); ++r) {
        const RowRec *row = d->view[size_t(r)];
        bool ok = true;
        for (size_t k = 0; k < idx.size() && ok; ++k)
            ok = matches(storedValue(row->values, idx[k]), values.at(int(k)), options);
        if (ok)
            return r;
    }
    return -1;
}

bool ClientDataSet::locate(const QString &keyFields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    // Every row is read first, so rows not fetched yet are searched too.
    fetchAll();
    const int r = findRow(keyFields, values, options);
    if (r < 0)
        return false;
    // The cursor moves without setting bof.
    scrollTo(r, false);
    return true;
}

QVariant ClientDataSet::lookup(const QString &keyFields, const QVariantList &values,
                               const QString &resultFields) const
{
    // A closed dataset gives null rather than throwing.
    if (!isActive())
        return {};
    const QStringList names = splitFieldList(keyFields);
    if (names.isEmpty() || names.size() != values.size())
        throw DataSetError(QStringLiteral("查找字段 '%1' 与值的个数不一致").arg(keyFields));
    std::vector<const Field *> keys;
    for (const QString &n : names)
        keys.push_back(&fieldByName(n));
    // Key values are compared in the key fields' own types.
    QVariantList wanted;
    // A value that cannot be converted to its key field's type gives null instead of an error.
    for (size_t k = 0; k < keys.size(); ++k) {
        try {
            wanted << keys[k]->convert(values.at(int(k)));
        } catch (const DataSetError &) {
            return {};
        }
    }
    // One index per key field list, rebuilt when any stored row changed since it was built.
    Impl::LookupIndex &index = d->lookupCache[keyFields.toUpper()];
    if (index.version != d->version || index.rows.isEmpty()) {
        index.rows.clear();
        index.version = d->version;
        // Indexes every stored row, filtered-out ones included, but not a pending insert. With
        // duplicate keys the first row in load order wins.
        for (const auto &r : d->rows) {
            if (r->pendingInsert)
                continue;
            QVariantList kv;
            for (const Field *f : keys)
                kv << storedValue(r->values, f->index());
            const QString key = lookupKeyOf(kv);
            if (!index.rows.contains(key))
                index.rows.insert(key, r.get());
        }
    }
    const RowRec *row = index.rows.value(lookupKeyOf(wanted));
    if (!row)
        return {};
    const QStringList results = splitFieldList(resultFields);
    // One result field gives its value; several give a list in the order named.
    if (results.size() == 1)
        return storedValue(row->values, fieldByName(results.first()).index());
    QVariantList out;
    for (const QString &n : results)
        out << storedValue(row->values, fieldByName(n).index());
    return out;
}

double ClientDataSet::sum(const QString &fieldName) const
{
    const Field &f = fieldByName(fieldName);
    const int i = f.index();
    double total = 0;
    for (int r = 0; r < int(d->view.size()); ++r) {
        const QVariant v = valueAt(r, i);
        if (!isNullValue(v))
            total += v.toDouble();
    }
    return total;
}

// ---- row access ------------------------------------------------------------------------------

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(d->view.size()))
        return {};
    // The row being edited shows its buffer, so unposted values count.
    if (isEditing() && row == m_cursor)
        return storedValue(d->buffer, fieldIndex);
    return storedValue(d->view[size_t(row)]->values, fieldIndex);
}

QString ClientDataSet::displayTextAt(int row, int fieldIndex) const
{
    const Field *f = field(fieldIndex);
    if (!f || row < 0 || row >= int(d->view.size()))
        return {};
    // The current row uses the field directly; its text already reflects the buffer.
    if (row == m_cursor)
        return f->displayText();
    // Field text functions read the current record; show another row through it briefly.
    auto *self = const_cast<ClientDataSet *>(this);
    // Another row is shown by pointing calcValues at a copy of its values, so the field's text
    // handlers read that row. The pointer is put back even when they throw.
    QVariantList values = d->view[size_t(row)]->values;
    QVariantList *saved = self->d->calcValues;
    const State savedState = m_state;
    self->d->calcValues = &values;
    QString text;
    try {
        text = f->displayText();
    } catch (...) {
        self->d->calcValues = saved;
        throw;
    }
    self->d->calcValues = saved;
    Q_UNUSED(savedState);
    return text;
}

Record ClientDataSet::recordAt(int row) const
{
    if (row < 0 || row >= int(d->view.size()))
        throw DataSetError(QStringLiteral("行 %1 不存在").arg(row));
    // The Record points at the row's own values, so it stays usable only while that row lives.
    return Record(this, &d->view[size_t(row)]->values);
}

ClientDataSet::Bookmark ClientDataSet::bookmarkAt(int row) const
{
    // 0 for a row outside the view.
    if (row < 0 || row >= int(d->view.size()))
        return 0;
    return d->view[size_t(row)]->id;
}

} // namespace zq::dataset
