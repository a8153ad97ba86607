#include "datasettestutil.h"
#include "platform/dataset/datasetscope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetScope;
using zq::dataset::Field;

namespace
{

int g_windowCalls = 0; // every handler of the window counts here as well as in its own members

// A window that borrows a shared dataset and hangs its own handlers on it; they reach into the
// window's members, so one running after the window is gone is a use after free.
class BorrowingWindow : public QWidget
{
public:
    explicit BorrowingWindow(ClientDataSet &shared) : m_scope(shared)
    {
        Field &mc = shared.fieldByName(QStringLiteral("MC"));
        mc.onChange = [this](Field &) {
            ++m_changes;
            ++g_windowCalls;
        };
        mc.onValidate = [this](Field &, const QVariant &) {
            ++m_validations;
            ++g_windowCalls;
        };
        mc.onGetText = [this](const Field &f, bool) {
            ++g_windowCalls;
            return m_prefix + f.asString();
        };
        mc.onSetText = [this](Field &f, const QString &t) {
            ++g_windowCalls;
            f.setAsString(m_prefix + t);
        };
        shared.events().afterPost = [this](ClientDataSet &) {
            ++m_posts;
            ++g_windowCalls;
        };
        // Fields the window defines itself do not survive the loan's handlers either.
        if (Field *sl = shared.findField(QStringLiteral("SL")))
            sl->onChange = [this](Field &) {
                ++m_changes;
                ++g_windowCalls;
            };
    }

private:
    DataSetScope m_scope;
    QString m_prefix = QStringLiteral("窗口:");
    int m_changes = 0;
    int m_validations = 0;
    int m_posts = 0;
};

void closeAndDelete(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<QWidget> watch(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watch.isNull()) << "the window was not deleted";
}

} // namespace

TEST(DataSetScope, ClosedWindowLeavesNothingBehindOnASharedDataSet)
{
    auto shared = zq::test::goodsDataSet();
    int moduleChanges = 0;
    Field &mc = shared->fieldByName(QStringLiteral("MC"));
    // The module's own rules, which the loan must give back untouched.
    mc.onGetText = [](const Field &f, bool) { return QStringLiteral("[%1]").arg(f.asString()); };
    mc.onChange = [&moduleChanges](Field &) { ++moduleChanges; };
    g_windowCalls = 0;

    auto *window = new BorrowingWindow(*shared);
    shared->edit();
    shared->fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("开窗"));
    shared->post();
    EXPECT_GT(g_windowCalls, 0) << "the window's handlers were not in place during the loan";
    EXPECT_EQ(moduleChanges, 0);

    closeAndDelete(window);
    g_windowCalls = 0;

    shared->edit();
    Field &after = shared->fieldByName(QStringLiteral("MC"));
    after.setEditText(QStringLiteral("关窗"));
    shared->fieldByName(QStringLiteral("SL")).setAsFloat(99);
    const QString shown = after.displayText();
    shared->post();

    EXPECT_EQ(g_windowCalls, 0);
    EXPECT_EQ(moduleChanges, 1);
    EXPECT_EQ(shown, QStringLiteral("[关窗]"));
    EXPECT_FALSE(shared->events().afterPost);
}

TEST(DataSetScope, FieldsBornDuringTheLoanAreClearedAndGetTheSharedRulesAgain)
{
    ClientDataSet shared(QStringLiteral("Hp"));
    int setups = 0;
    shared.setFieldSetup([&setups](ClientDataSet &ds) {
        ++setups;
        if (Field *f = ds.findField(QStringLiteral("MC")); f && !f->onGetText)
            f->onGetText = [](const Field &field, bool) {
                return QStringLiteral("<%1>").arg(field.asString());
            };
    });
    g_windowCalls = 0;
    {
        // Closed at the start of the loan: the window's open creates the fields.
        DataSetScope scope(shared);
        shared.loadFromPacket(zq::test::goodsPacket());
        shared.fieldByName(QStringLiteral("MC")).onGetText = [](const Field &, bool) {
            ++g_windowCalls;
            return QStringLiteral("window");
        };
    }
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(shared.fieldByName(QStringLiteral("MC")).displayText(), QStringLiteral("<螺丝>"));
    EXPECT_EQ(g_windowCalls, 0);
}

TEST(DataSetScope, ReleaseIsIdempotentAndADeletedDataSetIsLeftAlone)
{
    auto shared = zq::test::goodsDataSet();
    auto scope = std::make_unique<DataSetScope>(*shared);
    shared->fieldByName(QStringLiteral("MC")).onChange = [](Field &) { ++g_windowCalls; };
    scope->release();
    EXPECT_FALSE(shared->fieldByName(QStringLiteral("MC")).onChange);
    scope->release();
    EXPECT_EQ(scope->dataSet(), shared.get());

    auto other = std::make_unique<DataSetScope>(*shared);
    shared.reset();
    EXPECT_EQ(other->dataSet(), nullptr);
    other.reset(); // must not touch the deleted dataset
}
