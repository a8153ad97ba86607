#pragma once

#include "platform/widgets/messageservice.h"

namespace zq::widgets
{

// Scripts answers for the lifetime of a test scope and restores the unscripted state after.
class ScriptedMessages
{
public:
    explicit ScriptedMessages(const QList<Button> &answers = {})
    {
        MessageService::instance().reset();
        MessageService::instance().script(answers);
    }
    ~ScriptedMessages() { MessageService::instance().reset(); }
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;
    MessageService *operator->() const { return &MessageService::instance(); }
};

} // namespace zq::widgets
