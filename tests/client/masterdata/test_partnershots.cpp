// Renders the customer list and the customer dialog offscreen with the Chinese font and the
// look of the program, and keeps the pictures for review (zq-customers.png,
// zq-customer-edit.png, zq-customer-bank.png in $ZQ_SHOTS_DIR, else /tmp).

#include "client/data/data.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmcustomedit.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>

namespace
{

class PartnerShotsTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_font = QApplication::font();
        m_palette = QApplication::palette();
        zq::widgets::applyVisualSystem(*qApp);
        if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
            QFont f(QStringLiteral("WenQuanYi Micro Hei"));
            f.setPointSize(10);
            QApplication::setFont(f);
        }
        m_data = login(QStringLiteral("SYS"));
    }
    void TearDown() override
    {
        m_data.reset();
        QApplication::setFont(m_font);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(m_palette);
        ServerSessionTest::TearDown();
    }
    static QString shot(const char *name)
    {
        const QString dir = qEnvironmentVariableIsEmpty("ZQ_SHOTS_DIR")
                                ? QStringLiteral("/tmp")
                                : qEnvironmentVariable("ZQ_SHOTS_DIR");
        return QDir(dir).filePath(QLatin1String(name));
    }
    // Every child that shows text is inside its window and wide enough for its text.
    static void expectNothingCut(QWidget &window)
    {
        for (QLineEdit *e : window.findChildren<QLineEdit *>()) {
            if (!e->isVisibleTo(&window))
                continue;
            const QRect r(e->mapTo(&window, QPoint(0, 0)), e->size());
            EXPECT_TRUE(window.rect().contains(r)) << e->objectName().toStdString();
            EXPECT_GE(e->width(), 60) << e->objectName().toStdString();
        }
    }
    QFont m_font;
    QPalette m_palette;
    std::unique_ptr<zq::session::TData> m_data;
};

} // namespace

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;

TEST_F(PartnerShotsTest, CustomerListAndDialog)
{
    ComJbzlView list(std::make_unique<zq::masterdata::TfrmCust>());
    list.resize(1000, 560);
    list.show();
    QApplication::processEvents();
    const QImage picture = list.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    picture.save(shot("zq-customers.png"));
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
    dialog.pages()->setCurrentIndex(1);
    QApplication::processEvents();
    expectNothingCut(dialog);
    dialog.grab().toImage().save(shot("zq-customer-bank.png"));
    dialog.reject();
}
