#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QWidget>

class QToolButton;
class QLineEdit;

namespace zq::widgets
{

// Text edit with a button at its right that opens a picker: the button, a double-click,
// F4 and Alt+Down emit buttonClicked(). Typed text is written like DbLineEdit's.
class DbButtonEdit : public QWidget, public DbControl
{
    Q_OBJECT
public:
    explicit DbButtonEdit(QWidget *parent = nullptr);
    ~DbButtonEdit() override;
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

} // namespace zq::widgets
