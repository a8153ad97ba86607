/*
 * Builds the restore dialog as a read-only table with one row per backup passed in, followed by a
 * code edit and a name edit. The dialog keeps its own copy of the backup list, so backupFile() can
 * map the table's current row back to a file name. confirm() checks that a file is chosen, then
 * checks the code and the name, and accepts only when all three pass.
 */
#include "client/admin/huifztfrm.h"

#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zq::admin
{

THuiFZTFrm::THuiFZTFrm(const QList<BackupFile> &backups, QWidget *parent)
    : QDialog(parent), m_backups(backups)
{
    setObjectName(QStringLiteral("HuiFZTFrm"));
    setWindowTitle(QStringLiteral("帐套恢复"));

    // The row count comes from the list and the column count is fixed at four. Cells are filled by
    // position, so the order of the cells below must match these header labels.
    m_list = new QTableWidget(int(backups.size()), 4, this);
    m_list->setObjectName(QStringLiteral("gridBackups"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("备份文件"), QStringLiteral("帐套"),
                                       QStringLiteral("备份时间"), QStringLiteral("大小")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    for (int r = 0; r < backups.size(); ++r) {
        const BackupFile &b = backups.at(r);
        // Only the fourth cell is formatted, through SizeText. It is also the only one
        // right-aligned below, picked out by column index 3.
        const QStringList cells = {b.file, b.accountNo, b.time, SizeText(b.size)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_list->setItem(r, c, item);
        }
    }
    m_list->resizeColumnsToContents();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // With no backups, no row is current, so backupFile() is empty and confirm() warns instead of
    // accepting.
    if (!backups.isEmpty())
        m_list->selectRow(0);

    QHBoxLayout *codeRow = nullptr;
    m_code = AccountCodeEdit(this, QStringLiteral("（目录名称）"), &codeRow);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtAccountName"));
    m_name->setMaxLength(50);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("备份文件"), m_list);
    form->addRow(QStringLiteral("帐套代码"), codeRow);
    form->addRow(QStringLiteral("帐套名称"), m_name);

    const zq::widgets::DialogButtons buttons =
        zq::widgets::layoutFormDialog(this, form, 560, QStringLiteral("恢复"), QStringLiteral("btnRestore"));
    connect(buttons.ok, &QPushButton::clicked, this, &THuiFZTFrm::confirm);
    m_list->setMinimumHeight(180);
}

QString THuiFZTFrm::backupFile() const
{
    const int row = m_list->currentRow();
    // The row is checked against the copied list, so -1 (no current row) or any row outside it
    // gives an empty name instead of an out-of-range access.
    return row >= 0 && row < m_backups.size() ? m_backups.at(row).file : QString();
}

QString THuiFZTFrm::accountNo() const
{
    return m_code->text().trimmed();
}

QString THuiFZTFrm::accountName() const
{
    return m_name->text().trimmed();
}

void THuiFZTFrm::confirm()
{
    // The file choice is checked before the fields, and focus goes to the table. After that, &&
    // stops at the code check when it fails, so only the first missing field is reported.
    if (backupFile().isEmpty()) {
        zq::widgets::messages().warning(QStringLiteral("请选择要恢复的备份文件"), {}, this);
        m_list->setFocus();
        return;
    }
    if (RequireFilled(m_code, QStringLiteral("帐套代码不能为空")) &&
        RequireFilled(m_name, QStringLiteral("帐套名称不能为空")))
        accept();
}

} // namespace zq::admin
