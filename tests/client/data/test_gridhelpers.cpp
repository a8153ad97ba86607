/*
 * Checks the grid helpers against a small local dataset and an offscreen image. It covers finding
 * a column by field name, toggling the sort from a title click, adding a read-only column, money
 * display formats, the key filter for numeric cells, and where drawn cell text lands. Each test
 * builds its own dataset, so no state passes between them.
 */
#include "client/data/datahelpers.h"
#include "client/data/gridhelpers.h"
#include "platform/widgets/datagrid.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zq::session;

using zq::dataset::ClientDataSet;

namespace
{

// A local dataset of three rows.
void fill(ClientDataSet &ds)
{
    // Rows are appended out of BH order (B, A, C), so an ascending sort visibly moves A to the top
    // and a descending sort moves C there.
    ds.addField("BH", zq::FieldType::Text, 10);
    ds.addField("SL", zq::FieldType::Float);
    ds.addField("JE", zq::FieldType::Float);
    ds.addField("ID", zq::FieldType::Integer);
    ds.open();
    ds.appendRecord({{"BH", "B"}, {"SL", 2.0}, {"JE", 20.0}, {"ID", 1}});
    ds.appendRecord({{"BH", "A"}, {"SL", 1.0}, {"JE", 10.0}, {"ID", 2}});
    ds.appendRecord({{"BH", "C"}, {"SL", 3.0}, {"JE", 30.0}, {"ID", 3}});
}

} // namespace

TEST(GridHelpers, TitleSortAlternatesAscendingAndDescending)
{
    ClientDataSet ds;
    fill(ds);
    zq::widgets::DataGrid grid;
    grid.setDataSet(&ds);
    // The lookup ignores case, so "bh" finds the BH column. A blank or unknown name gives -1.
    const int col = FindGridColumn(&grid, "bh");
    ASSERT_GE(col, 0);
    EXPECT_EQ(FindGridColumn(&grid, "  "), -1);
    EXPECT_EQ(FindGridColumn(&grid, "nothing"), -1);
    auto firstBh = [&ds] {
        ds.first();
        return ds.fieldByName("BH").asString();
    };
    // The return value tracks the new direction. The first toggle gives false with A first, the
    // second gives true with C first, and the third gives false again.
    EXPECT_FALSE(ToggleGridSort(&grid, col));
    EXPECT_EQ(firstBh(), "A");
    EXPECT_TRUE(ToggleGridSort(&grid, col));
    EXPECT_EQ(firstBh(), "C");
    EXPECT_FALSE(ToggleGridSort(&grid, col));
    EXPECT_EQ(firstBh(), "A");
    // The added column is bound to field JE and takes the given title, width and read-only flag.
    // The returned index is used to read the column back.
    const int added = AddGridColumn(&grid, "JE", "金额", 80, true);
    EXPECT_EQ(grid.columnAt(added).title, "金额");
    EXPECT_TRUE(grid.columnAt(added).readOnly);
}

TEST(GridHelpers, MoneyFormatsAndNumericKeys)
{
    ClientDataSet ds;
    fill(ds);
    // The call is made twice, and once with null, and it must not throw. Only JE gets the currency
    // display format and the two-decimal edit format. SL, also Float, and the integer ID keep no
    // format.
    SetMoneyFormats(&ds);
    SetMoneyFormats(nullptr);
    EXPECT_EQ(ds.fieldByName("JE").displayFormat(), "￥,0.00");
    EXPECT_EQ(ds.fieldByName("JE").editFormat(), "0.00");
    EXPECT_EQ(ds.fieldByName("SL").displayFormat(), "");
    EXPECT_EQ(ds.fieldByName("ID").displayFormat(), ""); // integers are not money

    struct Key {
        int key;
        const char *text;
        bool kept;
    };
    // Digits, minus, period and Backspace are kept, while letters, comma and space are refused.
    // With Key_unknown the decision rests on the text: an ASCII "7" passes, but a full-width or
    // Arabic-Indic digit does not.
    const Key keys[] = {
        {Qt::Key_5, "5", true},        {Qt::Key_Minus, "-", true},   {Qt::Key_Period, ".", true},
        {Qt::Key_Backspace, "", true}, {Qt::Key_A, "a", false},      {Qt::Key_Comma, ",", false},
        {Qt::Key_Space, " ", false},   {Qt::Key_unknown, "7", true}, {Qt::Key_1, "１", false},
        {Qt::Key_unknown, "٣", false}}; // full-width, Arabic-Indic
    for (const auto &k : keys)
        EXPECT_EQ(NumericKeyFilter(k.key, QString::fromUtf8(k.text)), k.kept) << k.text;
}

TEST(GridHelpers, CellTextIsAlignedAndClipped)
{
    QImage img(100, 20, QImage::Format_ARGB32);
    // Draws the text into an 80-pixel cell that starts at x=10 on a white image. It returns the
    // first and last image columns holding a dark pixel, or -1 for both when nothing was drawn.
    auto inkColumns = [&img](int alignment, const QString &text) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        DrawCellText(&p, QRect(10, 0, 80, 20), alignment, text);
        p.end();
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    const auto left = inkColumns(0, "88");
    const auto right = inkColumns(1, "88");
    const auto centre = inkColumns(2, "88");
    // Left-aligned ink starts a little inside the cell, at least 2 pixels past its edge at 10 but
    // before 20. Right-aligned ink ends at or before 88, inside the cell's right edge at 90.
    EXPECT_GE(left.first, 12);
    EXPECT_LT(left.first, 20);
    EXPECT_LE(right.second, 88);
    EXPECT_GT(right.second, 80);
    EXPECT_GT(centre.first, left.first);
    EXPECT_LT(centre.second, right.second);
    // Sixty W's are far wider than 80 pixels, yet the ink stays within columns 10 to 89, so the
    // text is clipped to the cell rectangle.
    const auto clipped = inkColumns(0, QString(60, 'W'));
    EXPECT_GE(clipped.first, 10);
    EXPECT_LE(clipped.second, 89);
}
