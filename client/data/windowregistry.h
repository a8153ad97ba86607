#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace zq::session
{

// What a menu entry asks of the window it opens.
struct WindowRequest {
    QString className; // "TfrmPurInWork"
    QString mode;      // register kind or title ("KCPD", "货品采购明细表"), may be empty
    QString menuName;  // the menu entry that asked, may be empty
    QWidget *parent = nullptr;
};

// Creates the window of a class; the caller shows it modally and deletes it.
using WindowFactory = std::function<QDialog *(const WindowRequest &)>;

// The registry of window classes by name. Window modules register their classes at start
// (each window library has its register function); the menu opens them by name.
void RegisterWindowClass(const QString &className, WindowFactory factory);
void UnregisterWindowClass(const QString &className);
bool IsWindowClassRegistered(const QString &className);

// Shows the hourglass while the window is created, shows it modally, frees it; true when it
// closed with OK. A class nobody registered yet shows "此功能尚未提供" and returns false.
bool ShowModalByClass(const QString &className, const QString &mode = {}, const QString &menuName = {},
                      QWidget *parent = nullptr);

} // namespace zq::session
