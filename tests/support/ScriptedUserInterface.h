/*
 * A UserInterface double that keeps each shown message in order and answers yes/no and file
 * dialogs from queues filled in advance. Constructing it installs it and destroying it installs
 * null, so it only serves calls made while it is alive; an exhausted queue gives false or an empty
 * path.
 */
#pragma once

#include "model/UserInterface.h"

#include <QStringList>

#include <deque>

// Records every message and answers dialogs from queues the test fills.
// Installs itself for its lifetime.
class ScriptedUserInterface final : public UserInterface {
public:
    struct Message {
        Icon icon;
        QString title;
        QString text;
    };

    ScriptedUserInterface() { install(this); }
    ~ScriptedUserInterface() override { install(nullptr); }

    void showMessage(Icon icon, const QString& title, const QString& text) override
    {
        messages.push_back({icon, title, text});
    }
    bool askYesNo(const QString&, const QString&) override { return take(yesNoAnswers, false); }
    QString getOpenFileName(const QString&, const QString&, const QString&) override
    {
        return take(fileAnswers, QString());
    }
    QString getSaveFileName(const QString&, const QString&, const QString&) override
    {
        return take(fileAnswers, QString());
    }
    QString getExistingDirectory(const QString&, const QString&) override
    {
        return take(fileAnswers, QString());
    }

    std::vector<Message> messages;
    std::deque<bool> yesNoAnswers;
    // Open, save and folder dialogs share this one queue, so a test must push their answers in the
    // order the code opens them.
    std::deque<QString> fileAnswers;   // open, save and folder dialogs, in order

private:
    template <typename T>
    static T take(std::deque<T>& queue, T fallback)
    {
        // An empty queue is not an error, and the caller gets the fallback instead.
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};
