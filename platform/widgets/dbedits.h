#pragma once

#include "platform/dataset/clientdataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;
class QTableView;

namespace zq::widgets {

// The binding of one control to one field: observes the dataset (scroll, state, field and
// record changes) and asks the control to show the field again; writes the control's value
// into the field, putting the dataset into edit state first. A control whose dataset is
// closed, or whose field is missing, shows nothing and is not editable.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QWidget *control);
    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet() const { return m_dataSet; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }
    dataset::Field *field() const;
    bool canModify() const; // link not read-only, field modifiable, dataset active
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; Q_EMIT refreshNeeded(); }
    bool isReadOnly() const { return m_readOnly; }
    // Puts the dataset into edit (browse -> edit). False when refused (Abort, read-only, error:
    // errors are shown through the message service).
    bool beginEdit();
    // Writes a value (or user text) into the field; false when refused (the control reloads).
    bool write(const QVariant &value);
    bool writeText(const QString &text);
    bool isWriting() const { return m_writing; }

Q_SIGNALS:
    void refreshNeeded();   // show the field's value again
    void flushRequested();  // the dataset is about to post: write pending text now

private:
    void connectDataSet();
    bool store(const std::function<void()> &assign);
    QWidget *m_control;
    QPointer<dataset::ClientDataSet> m_dataSet;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_writing = false;
};

// Common interface of the data-aware controls (a mix-in next to the Qt widget base).
class DbControl {
public:
    virtual ~DbControl() = default;
    void setDataSet(dataset::ClientDataSet *dataSet) { m_link->setDataSet(dataSet); }
    dataset::ClientDataSet *dataSet() const { return m_link->dataSet(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    QString dataField() const { return m_link->fieldName(); }
    void bind(dataset::ClientDataSet *dataSet, const QString &fieldName)
    {
        m_link->setFieldName(fieldName);
        m_link->setDataSet(dataSet);
    }
    dataset::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }
    // Read-only: shown normally, not editable. Locked: greyed and not editable (locked panels).
    void setBindingReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setLocked(bool locked)
    {
        m_locked = locked;
        refreshFromField();
    }
    bool isLocked() const { return m_locked; }
    bool canEdit() const { return !m_locked && m_link->canModify(); }
    // Shows the field's current value again.
    virtual void refreshFromField() = 0;

protected:
    explicit DbControl(QWidget *control);
    // Writes typed text pending in the control (if any) into the field and shows the field again.
    bool commitText(const QString &text);
    FieldLink *m_link;
    bool m_locked = false;
    bool m_dirty = false; // the control holds text the field does not have yet
};

// Text edit of a field: shows the display text, the edit text while focused; the value is
// written when editing finishes (and before the dataset posts). Max length from the field size.
class DbLineEdit : public QLineEdit, public DbControl {
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget *parent = nullptr);
    void refreshFromField() override;
    bool commit(); // writes the current text now; false when refused
Q_SIGNALS:
    void doubleClicked(); // mouse double-click, also F4 / Alt+Down (opens a field's picker)
protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
private:
};

// Multi-line text of a memo field.
class DbMemo : public QPlainTextEdit, public DbControl {
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    void refreshFromField() override;
    bool commit();
protected:
    void focusOutEvent(QFocusEvent *event) override;
private:
    bool m_loading = false;
};

// Boolean field (or a field with given checked/unchecked values, e.g. 1/0).
class DbCheckBox : public QCheckBox, public DbControl {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);
    void refreshFromField() override;
    void setValues(const QVariant &checkedValue, const QVariant &uncheckedValue);
private:
    QVariant m_checkedValue = true;
    QVariant m_uncheckedValue = false;
    bool m_loading = false;
};

// Date field with a calendar pop-up ("yyyy-MM-dd"); a null date shows blank.
class DbDateEdit : public QDateEdit, public DbControl {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    void refreshFromField() override;
private:
    bool m_loading = false;
};

// Numeric field; decimals from the field's format (0 for integers).
class DbSpinBox : public QDoubleSpinBox, public DbControl {
    Q_OBJECT
public:
    explicit DbSpinBox(QWidget *parent = nullptr);
    void refreshFromField() override;
private:
    bool m_loading = false;
};

// Drop-down list of values for a field. Editable by default (free text allowed); with
// setStoredValues the chosen item's stored value is written instead of its text.
class DbComboBox : public QComboBox, public DbControl {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    void refreshFromField() override;
    void setItems(const QStringList &items);
    void setStoredValues(const QVariantList &values); // parallel to the items
    bool commit();
protected:
    void focusOutEvent(QFocusEvent *event) override;
private:
    QVariantList m_values;
    bool m_loading = false;
};

// Lookup combo: a drop-down table of several columns of a lookup dataset. The bound field
// receives the chosen row's key field; the combo shows the row's display field. Usable
// unbound (no data field): read currentKey()/currentText().
class DbLookupCombo : public QComboBox, public DbControl {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);
    void refreshFromField() override;
    ~DbLookupCombo() override;
    // lookupKeyField: written to the bound field; displayField: shown in the edit; columns:
    // fields shown in the drop-down with their titles and widths (characters).
    struct Column { QString field; QString title; int width = 10; };
    void setLookup(dataset::ClientDataSet *lookupDataSet, const QString &lookupKeyField,
                   const QString &displayField, const QList<Column> &columns = {});
    dataset::ClientDataSet *lookupDataSet() const { return m_lookup; }
    void reloadList();           // after the lookup dataset changed
    QVariant currentKey() const; // key of the chosen row (unbound use); QVariant() when none
    bool selectKey(const QVariant &key);
    bool commit();
Q_SIGNALS:
    void keyChosen(const QVariant &key);
protected:
    void focusOutEvent(QFocusEvent *event) override;
private:
    QPointer<dataset::ClientDataSet> m_lookup;
    QString m_keyField;
    QString m_displayField;
    QList<Column> m_columns;
    QTableView *m_view = nullptr;
    bool m_loading = false;
};

// Text edit with a button at its right that opens a picker: the button, a double-click,
// F4 and Alt+Down emit buttonClicked(). Typed text is written like DbLineEdit's.
class DbButtonEdit : public QWidget, public DbControl {
    Q_OBJECT
public:
    explicit DbButtonEdit(QWidget *parent = nullptr);
    void refreshFromField() override;
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    QString text() const;
    void setText(const QString &text);
    void setButtonVisible(bool visible);
    bool commit();
Q_SIGNALS:
    void buttonClicked();
    void editingFinished();
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};

// Enter moves the focus to the next control, Shift+Enter to the previous one (buttons and
// multi-line memos keep their own Enter; grids handle Enter themselves). Installed on a
// dialog (or any container) it watches every child, also those added later.
class EnterNavigator : public QObject {
    Q_OBJECT
public:
    explicit EnterNavigator(QWidget *container);
    static EnterNavigator *install(QWidget *container);
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
private:
    QWidget *m_container;
};

} // namespace zq::widgets
