#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zq::widgets
{

// Small helpers the thin views are built with (no .ui files), in the look's margins and
// spacing (visualsystem.h).

// A column of widgets and layouts, top to bottom, set as the owner's layout.
QVBoxLayout *columnLayout(QWidget *owner, std::initializer_list<QWidget *> widgets);
// A row of widgets, left to right, ending with a stretch (tool and button rows).
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> widgets);
// A push button with an object name (tests find it by that name) whose click runs the action
// through runAction: a silent abort ends quietly, an error shows one box over the button's window.
QPushButton *actionButton(QWidget *parent, const QString &objectName, const QString &text,
                          const std::function<void()> &action);

} // namespace zq::widgets
