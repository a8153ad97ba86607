#pragma once

#include "schema/fieldtype.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace zq::dataset
{

class ClientDataSet;

// Data fields hold stored values; calculated fields are filled by the dataset's onCalcFields
// handler; lookup fields read their value from another dataset by key.
enum class FieldKind { Data, Calculated, Lookup };

// One column of a client dataset. Owned by its dataset; the pointer stays valid until the
// field is removed (fields of a reopened dataset keep their objects when the name returns).
// Value accessors read and write the dataset's current record (the edit buffer while editing).
class Field
{
public:
    Field(ClientDataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    ClientDataSet *dataSet() { return m_dataSet; }
    const ClientDataSet *dataSet() const { return m_dataSet; }
    int index() const; // position in the dataset's field list

    // Description
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    FieldKind kind() const { return m_kind; }
    bool isNumeric() const;  // Integer, SmallInt, AutoInc, Float, Currency
    bool isFloating() const; // Float, Currency
    bool isTextual() const;  // Text, Memo
    bool isDateLike() const; // Date, DateTime
    bool isBlob() const;     // Memo, Binary
    UpdateRole updateRole() const { return m_role; }
    void setUpdateRole(UpdateRole role) { m_role = role; }
    bool isLazy() const { return m_lazy; } // value fetched from the server on first read
    void setLazy(bool lazy) { m_lazy = lazy; }
    bool isInProvider() const { return m_inProvider; } // came with the provider's packet

    // Presentation and rules
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    int displayWidth() const { return m_displayWidth; } // characters; 0: derived from size/type
    void setDisplayWidth(int chars) { m_displayWidth = chars; }
    Qt::Alignment alignment() const; // numbers right, others left unless set
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    // Whether the field may be changed now (not read-only, not calculated/lookup, dataset editable).
    bool canModify() const;

    // Lookup definition (kind Lookup): keyFields of this dataset (";"-separated) are matched
    // against lookupKeyFields of lookupDataSet; the value is lookupResultField of that row.
    void setLookup(const QString &keyFields, ClientDataSet *lookupDataSet, const QString &lookupKeyFields,
                   const QString &lookupResultField);
    QString keyFields() const { return m_keyFields; }
    ClientDataSet *lookupDataSet() { return m_lookupDataSet; }
    const ClientDataSet *lookupDataSet() const { return m_lookupDataSet; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }

    // Values. Setting converts to the field's type; text that does not convert throws
    // DataSetError with a clear message and stores nothing. Text longer than size is cut.
    bool isNull() const;
    QVariant value() const; // QVariant() for null
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    QVariant oldValue() const; // value as read from the server (before local changes)
    QVariant asVariant() const { return value(); }
    void setAsVariant(const QVariant &value) { setValue(value); }
    QString asString() const;              // null -> ""; dates "yyyy-MM-dd"; numbers plainly
    void setAsString(const QString &text); // "" -> null for non-text fields
    qint64 asInteger() const;              // null -> 0; floats rounded
    void setAsInteger(qint64 value) { setValue(value); }
    double asFloat() const; // null -> 0
    void setAsFloat(double value) { setValue(value); }
    QDate asDate() const; // null -> invalid QDate
    void setAsDate(const QDate &value) { setValue(value); }
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    bool asBoolean() const; // null -> false
    void setAsBoolean(bool value) { setValue(value); }

    // Text for display (display format, onGetText) and for editing (edit format, or the display
    // format when there is none, as numeric fields have always done).
    QString displayText() const;
    QString editText() const;
    // Sets from user-entered text: onSetText if installed, else setAsString (numbers may carry
    // thousands separators and a currency sign, which are ignored).
    void setEditText(const QString &text);

    // Field events. onValidate runs before a new value is stored and may throw (Abort or
    // DataSetError) to refuse it; onChange runs after it was stored.
    std::function<void(Field &, const QVariant &newValue)> onValidate;
    std::function<void(Field &)> onChange;
    std::function<QString(const Field &, bool displayText)> onGetText;
    std::function<void(Field &, const QString &text)> onSetText;

    // Converts a value to this field's storage type (no range/size checks on null).
    QVariant convert(const QVariant &value) const;

private:
    friend class ClientDataSet;
    QString formatted(const QString &format, bool forDisplay) const;

    ClientDataSet *m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    UpdateRole m_role = UpdateRole::Data;
    bool m_lazy = false;
    bool m_inProvider = false;
    bool m_persistent = false; // defined by code (kept when a reopen does not deliver it)
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    int m_displayWidth = 0;
    Qt::Alignment m_alignment;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    QString m_keyFields;
    ClientDataSet *m_lookupDataSet = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

// Number formatting with the classic picture syntax used by display formats:
// "0" digit, "#" optional digit, "." decimal point, "," anywhere before the point turns on
// thousands separators, "E+00" not supported; up to three sections "pos;neg;zero"; text in
// quotes and other characters (e.g. "￥", "%") are copied. "#,##0.00" of 1234.5 -> "1,234.50".
QString formatFloat(const QString &format, double value);
// Number of decimals a picture keeps ("#,0.###" -> 3, "0" -> 0, "" -> -1 meaning unlimited).
int formatDecimals(const QString &format);

} // namespace zq::dataset
