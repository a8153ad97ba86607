#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::widgets
{
class DataGrid;
}

namespace zq::masterdata
{

// The universal finder ("万能查找"): moves the cursor of a grid's dataset to the next row whose
// chosen column contains, or equals, a text. Searches the rows the dataset holds; sends nothing.
class TfrmFindPublic : public QDialog
{
    Q_OBJECT
public:
    enum class Direction { AllRows = 0, DownFromCurrent = 1 };

    TfrmFindPublic(widgets::DataGrid &grid, const QString &text, int column, QWidget *parent = nullptr);

    // The finder over a grid, starting empty on the first column; nothing when the grid's
    // dataset is not open.
    static void findInGrid(widgets::DataGrid &grid, QWidget *parent);
    // The finder with a given text and column; hands back the last text and column searched.
    static void showGridFinder(widgets::DataGrid &grid, QString &text, int &column, QWidget *parent);

    // The first view row at or after startRow whose field text matches; -1 when none. Without
    // matchCase, Latin letters are compared upper-cased; wholeValue asks for equal texts,
    // otherwise the text must occur in the field's text. A field shown through a text of its
    // own (a display format or a coded value) matches on that text as well.
    static int findRow(const dataset::ClientDataSet &dataSet, const QString &fieldName, const QString &text,
                       int startRow, bool wholeValue, bool matchCase);

    // findRow over every row of the query: packets not yet read are fetched as the search
    // passes the rows held, as moving the cursor down would fetch them.
    static int findRowFetching(dataset::ClientDataSet &dataSet, const QString &fieldName, const QString &text,
                               int startRow, bool wholeValue, bool matchCase);

    // Reads the next packet of the dataset's query, each call of a search twice as many rows as
    // the last (packet: 0 on the first call, kept by the caller); false when nothing more came.
    static bool readFurther(dataset::ClientDataSet &dataSet, int &packet);

    // "查  找(&F)": search in the chosen direction, close when found.
    void find();
    // "下一个(&D)": search from the row after the current one; the window stays open.
    void findNext();

    QString searchText() const { return m_text; }
    int searchColumn() const { return m_column; }

private:
    bool search(bool fromNextRow);

    widgets::DataGrid &m_grid;
    QString m_text;
    int m_column = 0;
    QLineEdit *m_name;
    QComboBox *m_caption;
    QComboBox *m_direction;
    QCheckBox *m_whole;
    QCheckBox *m_matchCase;
};

} // namespace zq::masterdata
