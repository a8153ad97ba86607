#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zq::session {
class TData;

// The login dialog: user code (a list of the account set's users, codes and names only) and
// password. The server checks the password and keeps the hashes; five wrong codes or five
// wrong passwords end the program. Creating the dialog binds the session to the chosen
// account set on the server (ConnectAct).
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 5;

    explicit TfrmLogin(TData &data, QWidget *parent = nullptr);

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
    int m_codeFailures = 0;
    int m_passwordFailures = 0;
};

} // namespace zq::session
