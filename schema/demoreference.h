#pragma once

#include <QByteArray>
#include <QStringList>

namespace zq::schema
{

// The bulk of the demo account set's reference data (partners in every area, departments as a
// tree, staff with photos, warehouses, workshops, a few hundred items in a category tree with
// opening stock, accounts and the small code lists), as statements appended to out. Runs
// after the hand-written core rows of the demo, whose IDs it continues.
void appendDemoReferenceData(QStringList &out);

// A small portrait drawn in code (head and shoulders on a coloured ground; longer hair when
// female), as PNG bytes: demo employees get photos without any picture file.
QByteArray demoPortraitPng(int seed, bool female);

} // namespace zq::schema
