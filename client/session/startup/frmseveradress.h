#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zq::session
{

// Asks for the server's host name or IP address ("host" or "host:port").
// Borderless; dragging its picture with the left or middle button moves it.
class TFrmSeverAdress : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSeverAdress(QWidget *parent = nullptr);

    QLineEdit *addressEdit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    QWidget *m_picture;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_loaded = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace zq::session
