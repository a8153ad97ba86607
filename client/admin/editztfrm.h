#pragma once

#include <QDialog>

class QLineEdit;

namespace zq::admin
{

// "修改帐套": the name of an account set (its number cannot change).
class TEditZTFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditZTFrm(const QString &currentName, QWidget *parent = nullptr);
    QString accountName() const;
    QLineEdit *nameEdit() const { return m_name; }
    // "确定": refuses an empty name with "帐套名称不能为空" and stays open.
    void confirm();

private:
    QLineEdit *m_name;
};

} // namespace zq::admin
