#pragma once

#include <QWidget>

class QDialog;
class QLayout;

namespace zq::session
{

// The product's picture strip at the top of the start-up dialogs: brand gradient, a small
// logo and two lines of text.
class BrandStrip : public QWidget
{
    Q_OBJECT
public:
    BrandStrip(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);

    // The logo (rounded orange square with rising bars) drawn into a rectangle.
    static void drawLogo(class QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_subtitle;
};

// Lays a start-up dialog out as the brand strip on top of its body, edge to edge (frame: the
// width of a drawn border to keep clear, for frameless dialogs), with Enter moving between
// controls.
void layOutUnderBrandStrip(QDialog *dialog, QWidget *strip, QLayout *body, int frame = 0);

} // namespace zq::session
