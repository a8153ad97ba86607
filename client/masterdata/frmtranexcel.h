#pragma once

#include "client/masterdata/tranexcelpart.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace zq::masterdata
{

// "从EXCEL文件导入数据库": the mapping grid (源字段名 → 对应的Excel字段, a drop-down of the
// sheet's column names over the clicked cell), the two steps as buttons, the progress bar.
class TFrmTranExcel : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmTranExcel(std::unique_ptr<TranExcelPart> part, QWidget *parent = nullptr);
    ~TFrmTranExcel() override;

    TranExcelPart &part() { return *m_part; }
    QTableWidget *grid() const { return m_grid; }

    // "1.选择源Excel文件" and "2.导入数据到数据库".
    void SelectSource();
    void Import();

private:
    void showMapping();
    void showFieldList(int row, int column);
    void hideFieldList();
    void markUnmatched(int row);

    std::unique_ptr<TranExcelPart> m_part;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_fields = nullptr;
    QLabel *m_source = nullptr;
    QProgressBar *m_progress = nullptr;
    int m_fieldRow = -1;
};

// The import window of a table after its question ("本次操作将清除以前的资料，继续吗？") and the
// checks of the names; nullptr when the user declined or a name is missing.
QDialog *CreateTranExcel(const QString &systemName, const QString &tableName, bool rowNumbers,
                         QWidget *parent = nullptr);
// The same, shown modally: true when the import was done.
bool ImportFromExcel(const QString &systemName, const QString &tableName, bool rowNumbers,
                     QWidget *parent = nullptr);

} // namespace zq::masterdata
