#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zq::admin
{

// "更改密码": the logged-in user changes their own password, giving the old one; the server
// checks it and stores only the hash. In reset mode (setResetUser, from the user list) an
// administrator gives another user a new password without the old one ("重设密码"); the
// server allows that only to a user holding the right to the user administration.
class TfrmSysPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSysPassword(QWidget *parent = nullptr);

    // Reset mode for the user userId (shown as code - name): the old password is not asked.
    void setResetUser(qint64 userId, const QString &code, const QString &name);
    bool isResetMode() const { return m_resetUserId > 0; }

    // "确定(&O)": checks and stores; closes when stored, else the dialog stays as it is.
    void btnOkClick();

private:
    QString title() const;

    QLabel *m_userLabel;
    QLabel *m_user;
    QLabel *m_oldLabel;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_check;
    QPushButton *m_ok;
    qint64 m_resetUserId = 0;
    QString m_resetCode;
};

} // namespace zq::admin
