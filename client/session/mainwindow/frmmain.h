#pragma once

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace zq::session
{
class TData;
class TGlobal;
class TfrmMDIClient;

// The main window: the menu bar of every function (built from the window registry), the work
// area with the business navigator, and the status bar. Menu entries whose names begin with
// "mnu" are enabled from the user group's permission rows; the administrator sees everything.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(TData &data, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Creates the navigator inside the work area (start-up does this right after the window).
    // It fills the work area less a margin and goes back there when moved or when the work
    // area changes size.
    TfrmMDIClient *createNavigator();
    // Where the navigator's frame belongs in the work area now.
    QRect navigatorPlace() const;
    QMdiSubWindow *navigatorWindow() { return m_navigatorWindow; }
    const QMdiSubWindow *navigatorWindow() const { return m_navigatorWindow; }
    TfrmMDIClient *navigator() { return m_navigator; }
    const TfrmMDIClient *navigator() const { return m_navigator; }

    // The action of a menu entry by its component name (sub-menu parents: their menu action).
    QAction *menuAction(const QString &name) const;
    QMenu *subMenu(const QString &name) const;
    QList<QLabel *> statusPanels() const { return m_panels; }
    QMdiArea *workArea() { return m_mdi; }
    const QMdiArea *workArea() const { return m_mdi; }
    // Object names the group holds permission rows for (empty for the administrator).
    const QSet<QString> &grantedObjects() const { return m_granted; }

    // Runs a menu entry as a click on it does (the navigator forwards its tiles here).
    void runMenuEntry(const QString &name);
    // The exit question and shutdown; true when the user confirmed and the connections closed.
    bool confirmExit();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void recordWorkArea();
    void loadPermissions();
    void applyMenuPermissions();
    void readSessionDefaults();
    void placeNavigator();

    TData &m_data;
    std::unique_ptr<TGlobal> m_global;
    QMdiArea *m_mdi;
    QMdiSubWindow *m_navigatorWindow = nullptr;
    TfrmMDIClient *m_navigator = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QList<QLabel *> m_panels;
    QSet<QString> m_granted;
    bool m_defaultsRead = false;
    bool m_exitConfirmed = false;
    bool m_placingNavigator = false;
};

} // namespace zq::session
