#pragma once

#include "client/admin/accountsets.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace zq::admin
{

// "帐套恢复": the backups on the server (file, account set, time, size; newest first), the code
// of the account set to restore into ("（目录名称）") and its name. "恢复" refuses an empty
// choice, code or name with its message and stays open.
class THuiFZTFrm : public QDialog
{
    Q_OBJECT
public:
    explicit THuiFZTFrm(const QList<BackupFile> &backups, QWidget *parent = nullptr);

    QString backupFile() const; // the chosen file, empty when none
    QString accountNo() const;
    QString accountName() const;
    QTableWidget *backupList() const { return m_list; }
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    void confirm();

private:
    QList<BackupFile> m_backups;
    QTableWidget *m_list;
    QLineEdit *m_code;
    QLineEdit *m_name;
};

} // namespace zq::admin
