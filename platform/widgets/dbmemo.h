/*
 * Declares a multi-line text control for a memo field, guarded by m_loading while it loads the
 * field's text.
 */
#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QPlainTextEdit>

namespace zq::widgets
{

// Multi-line text of a memo field.
class DbMemo : public QPlainTextEdit, public DbControl
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    void refreshFromField() override;
    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_loading = false;
};

} // namespace zq::widgets
