#pragma once

#include <QDialog>

class QLineEdit;

namespace zq::admin
{

// "新建帐套": code, name and company of a new account set.
class TNewZTFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TNewZTFrm(QWidget *parent = nullptr);
    QString accountNo() const;
    QString accountName() const;
    QString companyName() const;
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *companyEdit() const { return m_company; }
    // "创建": refuses an empty code or name with its message and stays open.
    void confirm();

private:
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_company;
};

} // namespace zq::admin
