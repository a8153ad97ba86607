#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QLineEdit>

namespace zq::widgets
{

// Text edit of a field: shows the display text, the edit text while focused; the value is
// written when editing finishes (and before the dataset posts). Max length from the field size.
class DbLineEdit : public QLineEdit, public DbControl
{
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

} // namespace zq::widgets
