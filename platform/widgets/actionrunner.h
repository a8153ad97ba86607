#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace zq::widgets
{

enum class ActionResult { Done, Aborted, Failed };

// Ends every user action the same way: a silent abort ends quietly, a dataset, server or any
// other error shows one error box over the parent and ends the action. The action itself is
// responsible for leaving the window and its data as they were when it fails (the dataset
// restores its own state; a batch on the server stands or falls whole).
ActionResult runAction(QWidget *parent, const std::function<void()> &action, const QString &title = {});

// The text an error box shows for an exception.
QString errorText(const std::exception &error);

} // namespace zq::widgets
