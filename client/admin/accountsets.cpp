#include "client/admin/accountsets.h"

#include "client/data/data.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/progressrunner.h"
#include "wire/remoteerror.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace zq::admin
{

namespace
{

template <typename F> bool runShowing(QWidget *parent, const QString &heading, F &&call)
{
    try {
        call();
        return true;
    } catch (const std::exception &e) {
        if (wire::errorCodeOf(e) == wire::ErrorCode::Cancelled)
            return false; // the user stopped it; nothing was changed
        const QString reason = QString::fromUtf8(e.what());
        // The server's refusals of these methods are whole messages opened by what failed; any
        // other failure (the connection, a refusal of another kind) gets the heading.
        const QString text =
            reason.startsWith(heading.left(4)) ? reason : heading + QStringLiteral("\n") + reason;
        widgets::messages().error(text, {}, parent);
        return false;
    }
}

} // namespace

bool RunAccountMethod(QWidget *parent, zq::remote::RemoteConnection &cn, const QString &method,
                      const QVariantList &args, const QString &heading)
{
    return runShowing(parent, heading, [&] { cn.call(method, args); });
}

bool RunAccountMethodWithProgress(QWidget *parent, zq::remote::RemoteConnection &cn, const QString &title,
                                  const QString &method, const QVariantList &args, const QString &heading,
                                  QVariant *result)
{
    return runShowing(parent, heading, [&] {
        const QVariant v = widgets::callWithProgress(parent, title, cn, method, args);
        if (result)
            *result = v;
    });
}

bool AskSysPassword(QWidget *parent, const QString &title, const QString &accountName, QString *password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, title, QStringLiteral("请输入帐套<%1>的系统管理员(SYS)密码：").arg(accountName),
        QLineEdit::Password, QString(), &ok);
    if (ok)
        *password = text;
    return ok;
}

QList<zq::widgets::GridColumn> AccountColumns()
{
    QList<zq::widgets::GridColumn> columns(2);
    columns[0].fieldName = QStringLiteral("AccountNo");
    columns[0].title = QStringLiteral("帐套编码");
    columns[0].width = 120;
    columns[1].fieldName = QStringLiteral("AccountName");
    columns[1].title = QStringLiteral("帐套名称");
    columns[1].width = 260;
    return columns;
}

void LoadAccountList(zq::session::TData &data, zq::widgets::DataGrid *grid, const QString &selectNo)
{
    zq::dataset::ClientDataSet &accounts = data.Accounts();
    if (accounts.isActive())
        accounts.close();
    accounts.open();
    accounts.fetchAll();
    if (grid->dataSet() != &accounts) {
        grid->setDataSet(&accounts);
        grid->setColumns(AccountColumns());
        // The name column takes what is left: the list fills its width.
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    if ((selectNo.isEmpty() || !accounts.locate(QStringLiteral("AccountNo"), selectNo)) &&
        !accounts.isEmpty())
        accounts.first();
}

QLineEdit *AccountCodeEdit(QWidget *parent, const QString &hint, QHBoxLayout **row)
{
    auto *code = new QLineEdit(parent);
    code->setObjectName(QStringLiteral("edtAccountNo"));
    code->setMaxLength(50);
    code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), code));
    *row = new QHBoxLayout;
    (*row)->addWidget(code, 1);
    (*row)->addWidget(new QLabel(hint, parent));
    return code;
}

bool RequireFilled(QLineEdit *edit, const QString &message)
{
    if (!edit->text().trimmed().isEmpty())
        return true;
    widgets::messages().warning(message, {}, edit->window());
    edit->setFocus();
    return false;
}

QList<BackupFile> BackupFiles(const QVariantList &listed)
{
    QList<BackupFile> out;
    for (const QVariant &v : listed) {
        const QVariantMap m = v.toMap();
        BackupFile b;
        b.file = m.value(QStringLiteral("file")).toString();
        b.accountNo = m.value(QStringLiteral("accountNo")).toString();
        b.size = m.value(QStringLiteral("size")).toLongLong();
        b.time = m.value(QStringLiteral("time")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        out << b;
    }
    // Newest first: the one a restore usually wants.
    std::stable_sort(out.begin(), out.end(),
                     [](const BackupFile &a, const BackupFile &b) { return a.time > b.time; });
    return out;
}

QString SizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}

} // namespace zq::admin
