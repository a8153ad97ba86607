// Renders the partner, organisation and account windows offscreen with the Chinese font and the
// look of the program, checks that nothing is cut off, and keeps the pictures for review
// (zq-customers.png, zq-customer-edit.png, zq-customer-bank.png, zq-supplier-edit.png,
// zq-warehouse-edit.png, zq-departments.png, zq-account-edit.png, zq-customer-card.png in
// $ZQ_SHOTS_DIR, else /tmp).

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/frmarapzh.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmcustomedit.h"
#include "client/masterdata/frmkhxx.h"
#include "client/masterdata/frmsrzclbhelp.h"
#include "client/masterdata/frmstockcode.h"
#include "client/masterdata/frmstockedit.h"
#include "client/masterdata/frmvendcust.h"
#include "client/masterdata/frmvendcustedit.h"
#include "client/masterdata/frmzhedit.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{

using ClientDataSetRef = zq::dataset::ClientDataSet &;

class PartnerShotsTest : public LookSessionTest
{
protected:
    // Builds the file's full path through shotPath, which picks the pictures' directory.
    static QString shot(const char *name) { return shotPath(QLatin1String(name)); }
    // Every child that shows text is inside its window and wide enough for its text.
    static void expectNothingCut(QWidget &window)
    {
        // Line edits hidden relative to the window are skipped. The rest must lie wholly inside
        // the window and be at least 60 pixels wide.
        for (QLineEdit *e : window.findChildren<QLineEdit *>()) {
            if (!e->isVisibleTo(&window))
                continue;
            // Mapping the widget's origin to window coordinates lets the rectangle be compared
            // against window.rect().
            const QRect r(e->mapTo(&window, QPoint(0, 0)), e->size());
            EXPECT_TRUE(window.rect().contains(r)) << e->objectName().toStdString();
            EXPECT_GE(e->width(), 60) << e->objectName().toStdString();
        }
        // Labels, buttons and combo boxes are held to their own minimum size hint: a width below
        // it means their text is clipped.
        for (QWidget *w : window.findChildren<QWidget *>()) {
            if (!w->isVisibleTo(&window) ||
                !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                  qobject_cast<QComboBox *>(w)))
                continue;
            const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
            EXPECT_TRUE(window.rect().contains(r)) << w->objectName().toStdString();
            EXPECT_GE(w->width(), w->minimumSizeHint().width())
                << w->objectName().toStdString() << " is cut off";
        }
    }
    // Shows an edit dialog on the first row of a list's dataset, checks it and keeps its picture.
    static void shootDialog(zq::masterdata::TfrmComEdit &part, ClientDataSetRef ds, const char *file)
    {
        // The dataset is moved to its first row so the dialog shows a real record. FDataSet is set
        // before the view is built from the part.
        ds.first();
        part.FDataSet = &ds;
        zq::masterdata::ComEditView dialog(part);
        dialog.show();
        // Lets layout and painting run, so the geometry checked and the picture grabbed are the
        // final ones.
        QApplication::processEvents();
        expectNothingCut(dialog);
        EXPECT_TRUE(dialog.grab().toImage().save(shot(file)));
        // Closes the dialog without saving the row.
        dialog.reject();
    }
};

} // namespace

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;
using zq::session::QueryValue;

TEST_F(PartnerShotsTest, CustomerListAndDialog)
{
    ComJbzlView list(std::make_unique<zq::masterdata::TfrmCust>());
    list.resize(1000, 560);
    list.show();
    QApplication::processEvents();
    const QImage picture = list.grab().toImage();
    // A null image would mean the grab produced nothing, so the later steps stop here.
    ASSERT_FALSE(picture.isNull());
    picture.save(shot("zq-customers.png"));
    // The grid needs at least one customer for the edit dialog to show data.
    EXPECT_GT(list.grid()->model()->rowCount(), 0);

    ClientDataSet &ds = *list.part().dataSet();
    ds.first();
    zq::masterdata::TfrmCustomEdit part;
    part.FDataSet = &ds;
    ComEditView dialog(part, &list);
    dialog.show();
    QApplication::processEvents();
    expectNothingCut(dialog);
    dialog.grab().toImage().save(shot("zq-customer-edit.png"));
    // Switches to the second page, which is saved as the bank picture.
    dialog.pages()->setCurrentIndex(1);
    QApplication::processEvents();
    expectNothingCut(dialog);
    dialog.grab().toImage().save(shot("zq-customer-bank.png"));
    dialog.reject();
}

TEST_F(PartnerShotsTest, SupplierWarehouseAndAccountDialogs)
{
    {
        // Each list is shown first, and its opened dataset is then handed to the dialog. The
        // braces end the list before the next one is made.
        ComJbzlView list(std::make_unique<zq::masterdata::TfrmVendCust>());
        list.show();
        zq::masterdata::TfrmVendCustEdit part;
        shootDialog(part, *list.part().dataSet(), "zq-supplier-edit.png");
    }
    {
        ComJbzlView list(std::make_unique<zq::masterdata::TfrmStockCode>());
        list.show();
        zq::masterdata::TfrmStockEdit part;
        shootDialog(part, *list.part().dataSet(), "zq-warehouse-edit.png");
    }
    {
        ComJbzlView list(std::make_unique<zq::masterdata::TfrmArapZh>());
        list.show();
        ClientDataSet &ds = *list.part().dataSet();
        // A bank account, so the bank fields show filled.
        ASSERT_TRUE(ds.locate(QStringLiteral("YHL"), true));
        zq::masterdata::TfrmZhEdit part;
        part.FDataSet = &ds;
        ComEditView dialog(part);
        dialog.show();
        QApplication::processEvents();
        expectNothingCut(dialog);
        EXPECT_TRUE(dialog.grab().toImage().save(shot("zq-account-edit.png")));
        dialog.reject();
    }
}

TEST_F(PartnerShotsTest, DepartmentTreeAndCustomerCard)
{
    {
        // The tree window owns the department part it is built from.
        zq::masterdata::TTreeModelFrm departments(std::make_unique<zq::masterdata::TDepartFrm>());
        departments.resize(900, 560);
        departments.show();
        QApplication::processEvents();
        // Selects the department with key 5, so the pictures show a selected node.
        departments.tree()->selectKey(QStringLiteral("5"));
        QApplication::processEvents();
        expectNothingCut(departments);
        EXPECT_TRUE(departments.grab().toImage().save(shot("zq-departments.png")));
        // The second page is checked for clipping too.
        departments.pages()->setCurrentIndex(1);
        QApplication::processEvents();
        expectNothingCut(departments);
        EXPECT_TRUE(departments.grab().toImage().save(shot("zq-department-details.png")));
    }
    zq::masterdata::TfrmKhXx card;
    // Takes the first customer by code whose full name is not empty, so the QC field below has
    // text.
    card.FCustomerId =
        QueryValue(QStringLiteral("select top 1 ID from KH where QC <> '' order by BH")).toLongLong();
    card.show();
    QApplication::processEvents();
    EXPECT_FALSE(card.text(QStringLiteral("QC")).isEmpty());
    expectNothingCut(card);
    EXPECT_TRUE(card.grab().toImage().save(shot("zq-customer-card.png")));
}

TEST_F(PartnerShotsTest, CustomerAndCategoryPickers)
{
    const struct {
        std::function<std::unique_ptr<zq::masterdata::TfrmComJbzl>()> make;
        const char *file;
    } pickers[] = {
        {[] {
             auto p = std::make_unique<zq::masterdata::TfrmCust>();
             // Select mode turns the customer list into a picker; the loop checks that its
             // aSelectExit action is visible.
             p->SetSelectMode(true);
             return p;
         },
         "zq-customer-picker.png"},
        {[] {
             // The category help is built with its expense caption.
             return std::make_unique<zq::masterdata::TfrmSrzclbHelp>(
                 zq::masterdata::TfrmSrzclbHelp::kExpenseCaption);
         },
         "zq-category-picker.png"},
    };
    for (const auto &p : pickers) {
        // Tags any failure inside the loop with the picture's file name.
        SCOPED_TRACE(p.file);
        ComJbzlView list(p.make());
        list.resize(900, 480);
        list.show();
        QApplication::processEvents();
        // Both pickers must offer the select-and-exit action, and both must list rows.
        EXPECT_TRUE(list.action(QStringLiteral("aSelectExit"))->isVisible());
        EXPECT_GT(list.grid()->model()->rowCount(), 0);
        EXPECT_TRUE(list.grab().toImage().save(shot(p.file)));
    }
}
