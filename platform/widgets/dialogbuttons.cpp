#include "platform/widgets/dialogbuttons.h"

#include "platform/widgets/visualsystem.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace zq::widgets
{

DialogButtons makeDialogButtons(QDialog *dialog, const QString &okText, const QString &okName,
                                const QString &cancelText)
{
    DialogButtons b;
    b.ok = new QPushButton(okText, dialog);
    b.ok->setObjectName(okName);
    b.cancel = new QPushButton(cancelText, dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {b.ok, b.cancel}) {
        button->setAutoDefault(false);
        button->setMinimumSize(look::kButtonMinWidth, look::kButtonHeight);
    }
    b.row = new QHBoxLayout;
    b.row->setContentsMargins(0, look::kSpacing, 0, 0);
    b.row->setSpacing(look::kButtonGap);
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

} // namespace zq::widgets
