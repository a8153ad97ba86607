#pragma once

#include <QObject>
#include <QWidget>

namespace zq::widgets
{

// Enter moves the focus to the next control, Shift+Enter to the previous one (buttons and
// multi-line memos keep their own Enter; grids handle Enter themselves). In a dialog with a
// default button, Enter in the last field (no input control after it, only buttons) presses
// the default button: the user confirms without reaching for the mouse. Installed on a
// dialog (or any container) it watches every child, also those added later.
class EnterNavigator : public QObject
{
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
