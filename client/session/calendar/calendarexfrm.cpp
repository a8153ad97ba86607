#include "client/session/calendar/calendarexfrm.h"

#include "client/session/calendar/lunarcalendar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace zq::session {

LunarMonthView::LunarMonthView(QWidget *parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("LunarMonthView"));
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setMinimumSize(560, 400);
    QTextCharFormat weekend;
    weekend.setForeground(QColor(200, 40, 40));
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
}

void LunarMonthView::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    const bool inMonth = date.month() == monthShown();
    const bool selected = date == selectedDate();
    const bool today = date == QDate::currentDate();
    painter->fillRect(rect, selected ? QColor(219, 231, 251) : Qt::white);
    if (today) {
        painter->setPen(QPen(QColor(247, 137, 36), 2));
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    const bool weekend = date.dayOfWeek() >= 6;
    const QString festival = LunarCalendar::festival(date);
    const QString term = LunarCalendar::solarTerm(date);
    QColor dayColor = weekend ? QColor(200, 40, 40) : QColor(29, 53, 87);
    QColor subColor = !festival.isEmpty() ? QColor(200, 40, 40) : !term.isEmpty() ? QColor(16, 128, 90) : QColor(110, 120, 135);
    if (!inMonth) {
        dayColor.setAlpha(90);
        subColor.setAlpha(90);
    }
    QFont f = painter->font();
    f.setPixelSize(qMax(12, rect.height() / 3));
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(dayColor);
    const QRect top(rect.left(), rect.top() + 2, rect.width(), rect.height() / 2);
    painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));
    f.setPixelSize(qMax(10, rect.height() / 5));
    f.setBold(false);
    painter->setFont(f);
    painter->setPen(subColor);
    const QRect bottom(rect.left(), rect.top() + rect.height() / 2 + 2, rect.width(), rect.height() / 2 - 4);
    painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, LunarCalendar::cellText(date));
    painter->restore();
}

TCalendarExFrm::TCalendarExFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarExFrm"));
    setWindowTitle(QStringLiteral("万年历"));
    m_view = new LunarMonthView(this);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("lblDetail"));
    m_detail->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; color: #1d3557; padding: 6px; }"));
    auto *today = new QPushButton(QStringLiteral("今天(&T)"), this);
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    today->setAutoDefault(false);
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_detail, 1);
    buttons->addWidget(today);
    buttons->addWidget(close);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_view, 1);
    main->addLayout(buttons);
    resize(640, 520);

    connect(m_view, &QCalendarWidget::selectionChanged, this, [this] { showDetail(m_view->selectedDate()); });
    connect(today, &QPushButton::clicked, this, [this] {
        m_view->setSelectedDate(QDate::currentDate());
        m_view->showToday();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_view->setSelectedDate(QDate::currentDate());
    showDetail(QDate::currentDate());
}

QString TCalendarExFrm::describe(const QDate &date)
{
    static const char *const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    const LunarCalendar::LunarDate l = LunarCalendar::lunarDate(date);
    QString text = QStringLiteral("%1年%2月%3日 星期%4    农历%5年（%6）%7%8")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(QString::fromUtf8(weekdays[date.dayOfWeek() - 1]))
                       .arg(LunarCalendar::yearGanZhi(l.year), LunarCalendar::zodiac(l.year), LunarCalendar::monthName(l),
                            LunarCalendar::dayName(l.day));
    for (const QString &extra : {LunarCalendar::solarTerm(date), LunarCalendar::festival(date)})
        if (!extra.isEmpty())
            text += QStringLiteral("  ") + extra;
    return text;
}

void TCalendarExFrm::showDetail(const QDate &date)
{
    m_detail->setText(describe(date));
}

} // namespace zq::session
