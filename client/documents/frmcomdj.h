#pragma once

#include "client/documents/comdjpart.h"
#include "client/documents/documentwindowfactory.h"
#include "platform/office/containeriterator.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QPointer>

class QAction;
class QGridLayout;
class QIcon;
class QKeySequence;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace zq::widgets
{
class DataGrid;
class DbDateEdit;
class DbLineEdit;
} // namespace zq::widgets

namespace zq::documents
{

class ItemQuickEntry;

// The document window: the view of ComDjPart. Toolbar (前单 后单 | 新增 保存 取消 删除 | 增行 删行 |
// 审核 反审 | 格式 操作 打印 | 退出), the title panel pTitle (caption, 日期, 单号), the header panel
// Panel3 with the status label pStatus and the concrete window's header fields, and the line
// grid DBGrid1 with its footer ("合计" and the sums of the amount columns, drawn like an account
// book). Every command runs its operation of the part through runAction.
//
// A concrete window derives from it, sets its settings in its constructor (Columns,
// HeaderFields, required fields ...) and overrides the hooks it needs; the controls are built
// when the window is first shown, from those settings.
class TfrmComDj : public QDialog, public ComDjPart
{
    Q_OBJECT
public:
    explicit TfrmComDj(const zq::schema::DocumentKind &kind, QWidget *parent = nullptr);
    ~TfrmComDj() override;

    // FOpenMode and bSingleBill from a register's or a drill-down's request.
    void applyRequest(const DocumentWindowRequest &request);

    QAction *action(const QString &name) const { return m_actions.value(name); }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    QWidget *panel3() const { return m_panel3; }
    QLabel *statusLabel() const { return m_status; }
    // The control of a master field (header, date or number edit); nullptr if none.
    QWidget *control(const QString &fieldName) const;
    QMenu *optionsMenu() const { return m_popupOpt; }
    ItemQuickEntry *quickEntry() const { return m_quickEntry; }
    // Brings buttons, captions, status and editability in line with the part.
    void syncState();
    // The document laid out for print and export: the cells of the title and header panels,
    // the grid's shown columns with its lines and footer, the window caption as title, and the
    // company's template, its start row and page margins.
    zq::office::TContainerIterator reportWriter() const;
    QList<zq::office::TCell> headerCells() const;
    zq::office::ReportGrid reportGrid() const;
    void done(int result) override;

protected:
    // Controls of Panel3 beyond HeaderFields (added after them, before the first show logic).
    virtual void CreateHeaderControls(QWidget * /*panel3*/, QGridLayout * /*layout*/) {}
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &text, const QIcon &icon, const QKeySequence &shortcut,
                       const std::function<void()> &run);
    void run(const std::function<void()> &action);
    void buildHeader();
    void buildGrid();
    void focusField(const QString &fieldName);
    void openFormat();
    void openItemPicker(const QString &field, const QString &text);
    void openPricePicker();
    void showCalendar();
    void printDocument();
    void exportDocument();

    QHash<QString, QAction *> m_actions;
    QHash<QString, QPointer<QWidget>> m_controls; // by upper-case field name
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_navBar = nullptr;
    QFrame *m_title = nullptr;
    QLabel *m_titleLabel = nullptr;
    zq::widgets::DbDateEdit *m_billDate = nullptr;
    zq::widgets::DbLineEdit *m_billNo = nullptr;
    QFrame *m_panel3 = nullptr;
    QGridLayout *m_headerLayout = nullptr;
    QLabel *m_status = nullptr;
    zq::widgets::DataGrid *m_grid = nullptr;
    QMenu *m_popupOpt = nullptr;
    QMenu *m_gridMenu = nullptr;
    QAction *m_menuRefSeparator = nullptr;
    QToolButton *m_btnRefer = nullptr;
    ItemQuickEntry *m_quickEntry = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    bool m_gridLocked = false;
};

// Registers a concrete document window with the window factory: registers and drill-downs
// then open it by its class name, in the request's mode.
template <class Window> void RegisterDocumentWindowClass(const QString &windowClass)
{
    RegisterDocumentWindow(windowClass, [](const DocumentWindowRequest &request) -> QDialog * {
        auto *window = new Window(request.parent);
        window->applyRequest(request);
        return window;
    });
}

} // namespace zq::documents
