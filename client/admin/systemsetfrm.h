#pragma once

#include "client/masterdata/frmcomedit.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace zq::session
{
class TData;
}

namespace zq::admin
{

// The default date range of the document registers, as System/SystemSet.ini keeps it for this
// workstation (section CurrentWork).
struct RegisterDateSetting {
    int itemIndex = 0; // 0 当日, 1 当月, 2 当日前 (day days), 3 时间由 (dateA to dateB), 4 所有
    int day = 1;
    QDate dateA;
    QDate dateB;

    static RegisterDateSetting read(const QDate &today);
    bool write() const;
};

// "系统设置" (the part without display; shown in the edit dialog's view): the company's settings
// (the one row of CompanyInfo) on the pages 基本信息, 单据 and 打印设置, the number of audit
// levels with the rebuild of their function items, the page margins and this workstation's
// default register date range. OK refuses a change of the audit levels while any document of any
// kind stands audited at any level, and sends the new levels' function items together with the
// company row in one batch that checks this again when it commits.
class TSystemSetFrm : public zq::masterdata::TfrmComEdit
{
public:
    TSystemSetFrm();

    static const QStringList kMarginDefaults; // 上, 下, 左, 右, 页眉, 页脚
    static const QString kAuditedMessage;

    // The statements that make the audit-level function items for n levels (2..n), in order:
    // the delete of every "04" row, then one insert per level (text and parameters).
    static QList<std::pair<QString, QVariantList>> AuditLevelStatements(int levels);
    // A query finding any document master of any kind audited at any level.
    static QString AuditedDocumentsQuery();

    void FormShow() override;
    bool CheckBeforeSave() override;
    void btnOk_NewClick() override;
    void FieldPicker(const QString &fieldName) override;
    void CreateControls(zq::masterdata::ComEditView &view) override;

    // The controls beyond the field list (built by CreateControls).
    QComboBox *auditCombo() const { return m_audit; }
    QList<QLineEdit *> marginEdits() const { return m_margins; }
    QList<QRadioButton *> dateChoices() const { return m_choices; }
    QSpinBox *dayEdit() const { return m_day; }
    QDateEdit *dateAEdit() const { return m_dateA; }
    QDateEdit *dateBEdit() const { return m_dateB; }

    int FOldAuditNum = 1;
    // The template file the browse button chose; empty when cancelled. Replaceable in tests.
    std::function<QString()> chooseTemplateFile;

private:
    void showSettings();
    void updateDateControls();
    RegisterDateSetting dateSetting() const;

    QComboBox *m_audit = nullptr;
    QList<QLineEdit *> m_margins;
    QList<QRadioButton *> m_choices;
    QSpinBox *m_day = nullptr;
    QDateEdit *m_dateA = nullptr;
    QDateEdit *m_dateB = nullptr;
};

// The window "系统设置" over the session's CompanyInfo dataset (the view owns its part).
QDialog *CreateSystemSetWindow(zq::session::TData &data, QWidget *parent);

} // namespace zq::admin
