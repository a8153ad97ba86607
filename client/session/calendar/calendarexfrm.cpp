/*
 * Builds the calendar dialog: a lunar month view sits above a row holding a wrapping detail label
 * and the Today and Close buttons. Each selection change in the view, and the dialog's own start,
 * passes the selected date to showDetail. showDetail sets the label to the one-line text from
 * describe, which combines the Gregorian date and weekday with the lunar year, zodiac, month and
 * day, followed by any solar term and festival that LunarCalendar reports.
 */
#include "client/session/calendar/calendarexfrm.h"

#include "client/session/calendar/lunarcalendar.h"
#include "platform/widgets/visualsystem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::session
{

namespace look = zq::widgets::look;

TCalendarExFrm::TCalendarExFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarExFrm"));
    setWindowTitle(QStringLiteral("万年历"));
    m_view = new LunarMonthView(this);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("lblDetail"));
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(QPalette::WindowText, look::headingColor());
    m_detail->setPalette(detailPalette);
    m_detail->setWordWrap(true);
    auto *today = new QPushButton(QStringLiteral("今天(&T)"), this);
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    // Auto-default is turned off so that a focused button does not become the dialog's default,
    // which Enter would then press.
    for (QPushButton *b : {today, close}) {
        b->setAutoDefault(false);
        b->setMinimumSize(look::kButtonMinWidth, look::kButtonHeight);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(look::kButtonGap);
    // The label takes the stretch factor, so the buttons keep their minimum size at the right
    // while the text wraps.
    buttons->addWidget(m_detail, 1);
    buttons->addWidget(today);
    buttons->addWidget(close);
    auto *main = new QVBoxLayout(this);
    zq::widgets::useWindowMargins(main);
    main->addWidget(m_view, 1);
    main->addLayout(buttons);
    resize(640, 520);

    connect(m_view, &QCalendarWidget::selectionChanged, this, [this] { showDetail(m_view->selectedDate()); });
    // Setting the selection triggers the detail update through selectionChanged; showToday then
    // makes sure the month holding today is the one displayed.
    connect(today, &QPushButton::clicked, this, [this] {
        m_view->setSelectedDate(QDate::currentDate());
        m_view->showToday();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // QCalendarWidget already selects today by default, so this may emit no selectionChanged; the
    // explicit showDetail call fills the label in that case.
    m_view->setSelectedDate(QDate::currentDate());
    showDetail(QDate::currentDate());
}

QString TCalendarExFrm::describe(const QDate &date)
{
    // Indexed by dayOfWeek() - 1, because QDate numbers Monday 1 through Sunday 7.
    static const char *const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    const LunarCalendar::LunarDate l = LunarCalendar::lunarDate(date);
    // %5 and %6 are the stem-branch name and zodiac of the lunar year, which is the previous
    // Gregorian year for dates before the lunar new year.
    QString text = QStringLiteral("%1年%2月%3日 星期%4    农历%5年（%6）%7%8")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(QString::fromUtf8(weekdays[date.dayOfWeek() - 1]))
                       .arg(LunarCalendar::yearGanZhi(l.year), LunarCalendar::zodiac(l.year),
                            LunarCalendar::monthName(l), LunarCalendar::dayName(l.day));
    // A solar term and a festival on the same day are both appended, each preceded by two spaces.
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
