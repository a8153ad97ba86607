#include "platform/widgets/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace zq::widgets {

DialogButtons makeDialogButtons(QDialog *dialog, const QString &okText, const QString &okName,
                                const QString &cancelText)
{
    DialogButtons b;
    b.ok = new QPushButton(okText, dialog);
    b.ok->setObjectName(okName);
    b.cancel = new QPushButton(cancelText, dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    b.ok->setAutoDefault(false);
    b.cancel->setAutoDefault(false);
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

} // namespace zq::widgets
