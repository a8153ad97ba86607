#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zq::serverapp
{

// The server's questions to the operator go through this, so that tests can answer them.
class PromptService
{
public:
    virtual ~PromptService() = default;
    // A warning with Yes and No; true when the operator chose Yes. defaultYes picks the
    // preselected button.
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes) = 0;
};

} // namespace zq::serverapp
