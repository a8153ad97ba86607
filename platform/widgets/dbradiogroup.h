#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QVariantList>

class QRadioButton;

namespace zq::widgets
{

// A row of radio buttons bound to one field: choosing a button stores its value. A truth-value
// field compares as true/false (an empty field shows the button whose value is false); any other
// field compares as text. With no value given, the buttons of a truth-value field store true
// and false in their order, those of other fields their captions.
class DbRadioGroup : public QGroupBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbRadioGroup(QWidget *parent = nullptr);

    void setItems(const QStringList &captions, const QVariantList &values = {});
    QStringList items() const { return m_captions; }
    // The button shown as chosen (-1: none).
    int currentIndex() const;
    // Chooses a button as a click does (stores its value).
    void choose(int index);
    QRadioButton *button(int index) const;
    void refreshFromField() override;

Q_SIGNALS:
    void chosen(int index);

private:
    QVariant valueOf(int index) const;
    QStringList m_captions;
    QVariantList m_values;
    QList<QRadioButton *> m_buttons;
    bool m_loading = false;
};

} // namespace zq::widgets
