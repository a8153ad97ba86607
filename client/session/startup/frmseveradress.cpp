/*
 * Borderless dialog asking for the server address as "host" or "host:port". On its first show it
 * writes the editor's default text to the settings when the config file does not exist, then shows
 * the stored host. confirm() parses the text, puts host and port into sessionInfo(), saves the
 * text and accepts. An event filter on the brand strip lets the user drag the frameless window.
 */
#include "client/session/startup/frmseveradress.h"

#include "client/data/clientsettings.h"
#include "client/data/sessioninfo.h"
#include "client/session/mainwindow/product.h"
#include "client/session/startup/brandstrip.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dialogbuttons.h"
#include "platform/widgets/messageservice.h"
#include "wire/protocol.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::session
{

// Without a frame there is no title bar; the style sheet draws the white background and the
// border.
TFrmSeverAdress::TFrmSeverAdress(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("FrmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    setStyleSheet(QStringLiteral("TFrmSeverAdress { background: white; border: 1px solid #12346e; }"));

    m_picture =
        new BrandStrip(QStringLiteral("服务器名称或IP地址"), QString::fromUtf8(product::kTitle), this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    // The filter routes mouse events on the strip to eventFilter, which implements dragging.
    m_picture->installEventFilter(this);

    auto *label = new QLabel(QStringLiteral("服务器地址："), this);
    // This default is what gets saved when no config file exists yet.
    m_edit = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    m_edit->setObjectName(QStringLiteral("EditSeverAddress"));
    label->setBuddy(m_edit);
    const zq::widgets::DialogButtons dialogButtons = zq::widgets::makeDialogButtons(this);
    m_ok = dialogButtons.ok;
    m_cancel = dialogButtons.cancel;

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(18, 14, 18, 14);
    body->setSpacing(16);
    body->addLayout(row);
    body->addLayout(dialogButtons.row);
    layOutUnderBrandStrip(this, m_picture, body, 1);
    setFixedSize(360, sizeHint().height());

    connect(m_ok, &QPushButton::clicked, this, &TFrmSeverAdress::confirm);
}

void TFrmSeverAdress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred over the start picture. Qt's own placement allows for a window frame this
    // borderless dialog does not have.
    if (QWidget *over = parentWidget())
        move(over->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Later shows are only re-centred; the edited text is kept.
    if (m_loaded)
        return;
    m_loaded = true;
    // Seeding the file first means readHost() then returns the default.
    if (!QFileInfo::exists(ClientSettings::sysConfigPath()))
        ClientSettings::writeHost(m_edit->text());
    m_edit->setText(ClientSettings::readHost());
    m_edit->setFocus();
    m_edit->selectAll();
}

void TFrmSeverAdress::confirm()
{
    const QString text = m_edit->text().trimmed();
    QString host;
    quint16 port = zq::wire::kDefaultPort;
    // When the text cannot be split (e.g. a port outside 1-65535), the dialog stays open with
    // focus back in the editor; a bare host takes kDefaultPort.
    if (!ClientSettings::splitHostPort(text, &host, &port, zq::wire::kDefaultPort)) {
        zq::widgets::messages().error(QStringLiteral("端口号无效，请输入 主机名:端口号（1-65535）"),
                                      QStringLiteral("服务器名称或IP地址"), this);
        m_edit->setFocus();
        return;
    }
    sessionInfo().serverHost = host;
    sessionInfo().serverPort = port;
    // The trimmed text is saved as typed, so a given port stays in the settings.
    ClientSettings::writeHost(text);
    accept();
}

bool TFrmSeverAdress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture) {
        // The cast happens before the type is known, but me is used only in the mouse cases.
        auto *me = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton || me->button() == Qt::MiddleButton) {
                m_dragging = true;
                // Keeping the cursor's offset from the window's top-left lets the window follow
                // the cursor without jumping.
                m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                move(me->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // Release ends the drag but still passes on to the default handling.
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zq::session
