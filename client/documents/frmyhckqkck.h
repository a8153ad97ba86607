#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QLabel;

namespace zq::documents
{

// "银行存款/取款": one bank deposit/drawing record read-only, as the ledgers' drill-down shows
// it (date, handler, both accounts by name, ticket number, amount, remark). "关闭" or Esc
// closes it.
class TfrmYhckqkCk : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYhckqkCk(QWidget *parent = nullptr);

    // Reads the record with this ID; false (and the values empty) when there is none.
    bool load(qint64 id);
    // The shown text of a value: "RQ", "JSR", "aZCZHMC", "aZRZHMC", "PH", "JE", "BZ".
    QString valueText(const QString &field) const;

private:
    QHash<QString, QLabel *> m_values;
};

} // namespace zq::documents
