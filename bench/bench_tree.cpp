// Cost of the data tree: building a category tree of 2,000 nodes (three levels, the shape of a
// real item catalogue), rebuilding it after a sort, and following one posted edit, beside the
// cost of merely reading the same rows.
#include "platform/widgets/stdbtree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace
{

// Keys 1 to 20 have a null ParentCode, and keys 21 to 220 go ten to a group (21 to 30 under 1, 211
// to 220 under 20). Each later key hangs under one of 21 to 220; key 500, for example, goes under
// 21 + 3959500 % 200 = 121.
std::unique_ptr<zq::dataset::ClientDataSet> categories(int count)
{
    using zq::wire::FieldDesc;
    zq::wire::DataPacket p;
    p.fields = {
        FieldDesc{QStringLiteral("ItemType"), zq::FieldType::Integer, 0, zq::UpdateRole::Data, false},
        FieldDesc{QStringLiteral("ParentCode"), zq::FieldType::Integer, 0, zq::UpdateRole::Data, false},
        FieldDesc{QStringLiteral("TypeName"), zq::FieldType::Text, 50, zq::UpdateRole::Data, false}};
    // 20 groups, 10 categories per group, the rest spread under the categories.
    for (int key = 1; key <= count; ++key) {
        QVariant parent;
        if (key > 20 && key <= 220)
            parent = (key - 21) / 10 + 1;
        else if (key > 220)
            parent = 21 + (key * 7919) % 200;
        // Names run against the keys (with 2000 rows, key 1 is 类别01999), so sorting by TypeName
        // reverses the key order.
        p.rows << zq::wire::Row{key, parent,
                                QStringLiteral("类别%1").arg(count - key, 5, 10, QLatin1Char('0'))};
    }
    p.eof = true;
    auto ds = std::make_unique<zq::dataset::ClientDataSet>(QStringLiteral("ItemType"));
    ds->loadFromPacket(p);
    return ds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The row count comes from argv[1] and is 2000 by default; with 220 or fewer rows there is no
    // third level.
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    auto ds = categories(n);

    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    // Reading every name and key gives the baseline that the tree timings are divided by.
    for (int row = 0; row < ds->recordCount(); ++row)
        chars += ds->displayTextAt(row, 2).size() + ds->valueAt(row, 0).toString().size();
    const double readMs = double(t.nsecsElapsed()) / 1e6;

    zq::widgets::TstDBTree tree;
    tree.setOptions(zq::widgets::TTreeOptions(zq::widgets::TTreeOption::RootNode) |
                    zq::widgets::TTreeOption::MutexExpand);
    tree.setDataInfo({QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                      QStringLiteral("TypeName")});
    t.restart();
    tree.setDataSet(ds.get());
    const double buildMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    // A second build over the same data, timed apart from the first.
    tree.rebuild();
    const double warmMs = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    ds->setIndexFieldNames(QStringLiteral("TypeName")); // a new view: the tree rebuilds
    const double rebuildMs = double(t.nsecsElapsed()) / 1e6;

    ds->setIndexFieldNames({});
    // The sort is cleared first. With 2000 rows, key 500 sits under 121, and the timed edit below
    // moves it under category 30.
    ds->locate(QStringLiteral("ItemType"), 500);
    t.restart();
    ds->edit();
    ds->fieldByName(QStringLiteral("ParentCode")).setValue(30);
    ds->post();
    const double postMs = double(t.nsecsElapsed()) / 1e6;

    std::printf("data tree over %d rows (%lld characters read)\n", n, static_cast<long long>(chars));
    std::printf("  read the rows:         %8.2f ms\n", readMs);
    std::printf("  build the tree (first):%8.2f ms  (%.1f x reading)\n", buildMs,
                buildMs / std::max(readMs, 0.001));
    std::printf("  build again (warm):    %8.2f ms  (%.1f x reading)\n", warmMs,
                warmMs / std::max(readMs, 0.001));
    std::printf("  rebuild after a sort:  %8.2f ms\n", rebuildMs);
    std::printf("  follow one posted row: %8.3f ms\n", postMs);
    std::printf("  nodes %d, orphans %lld\n", tree.nodeCount(),
                static_cast<long long>(tree.orphanKeys().size()));
    return 0;
}
