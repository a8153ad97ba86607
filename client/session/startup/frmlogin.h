#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zq::session
{
class TData;

// The login dialog: user code (a list of the account set's users, codes and names only) and
// password. The server checks the password and keeps the hashes; five wrong codes or five
// wrong passwords end the program. Its load step (run by the start-up before showing it, or when
// it is shown) binds the session to the chosen account set on the server (ConnectAct) and lists
// the users. Enter moves from the code to the password and, from the password, confirms.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 5;

    explicit TfrmLogin(TData &data, QWidget *parent = nullptr);

    // Logging the session's user in again over a new connection: the code is fixed and only
    // the password is asked for. Call before load().
    void setResumeUser(const QString &code);
    // Binds the account set and lists the users (once); false when the server refuses the
    // account set (no message: the start-up then ends).
    bool load();
    bool usable() const { return m_usable; }
    QComboBox *codeCombo() const { return m_code; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    int codeFailures() const { return m_codeFailures; }
    int passwordFailures() const { return m_passwordFailures; }

    // One login attempt with the texts in the dialog ("确定(&O)").
    void confirm();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOkButton();

    TData &m_data;
    QComboBox *m_code;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_usable = false;
    bool m_shown = false;
    bool m_loaded = false;
    QString m_resumeCode;
    int m_codeFailures = 0;
    int m_passwordFailures = 0;
};

} // namespace zq::session
