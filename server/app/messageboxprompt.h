#pragma once

#include "server/app/promptservice.h"

namespace zq::serverapp
{

// Asks with a QMessageBox.
class MessageBoxPrompt final : public PromptService
{
public:
    bool askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes) override;
};

} // namespace zq::serverapp
