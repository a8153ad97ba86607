#pragma once

#include <QAction>
#include <QToolButton>

namespace zq::widgets
{

// A flat button (raised on hover), text beside or under its icon; may follow an action.
class FlatButton : public QToolButton
{
    Q_OBJECT
public:
    explicit FlatButton(QWidget *parent = nullptr);
    FlatButton(const QString &text, QWidget *parent = nullptr);
    explicit FlatButton(QAction *action, QWidget *parent = nullptr);
    void setTextUnderIcon(bool under);
};

} // namespace zq::widgets
