#pragma once

#include "model/settings/UserInterface.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Records every message and answers dialogs from queues the test fills.
// Installs itself for its lifetime.
class ScriptedUserInterface final : public UserInterface {
public:
    struct Message {
        Icon icon;
        QString title;
        QString text;
    };

    struct ButtonRequest {
        Icon icon;
        QString title;
        QString text;
        Buttons buttons;
        QString informativeText;
    };

    struct FileRequest {
        QString caption;
        QString dir;
        QString filter;   // empty for folder dialogs
    };

    ScriptedUserInterface() { install(this); }
    ~ScriptedUserInterface() override { install(nullptr); }

    void showMessage(Icon icon, const QString& title, const QString& text) override
    {
        messages.push_back({icon, title, text});
    }
    bool askYesNo(const QString&, const QString&) override { return take(yesNoAnswers, false); }
    QString getOpenFileName(const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        return answerFile({caption, dir, filter});
    }
    QString getSaveFileName(const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        return answerFile({caption, dir, filter});
    }
    QString getExistingDirectory(const QString& caption, const QString& dir) override
    {
        return answerFile({caption, dir, QString()});
    }
    Button askButtons(Icon icon, const QString& title, const QString& text, Buttons buttons) override
    {
        return askButtonsInformed(icon, title, text, QString(), buttons);
    }
    Button askButtonsInformed(Icon icon, const QString& title, const QString& text,
                              const QString& informativeText, Buttons buttons) override
    {
        buttonRequests.push_back({icon, title, text, buttons, informativeText});
        return take(buttonAnswers, NoButton);
    }
    // Without a scripted answer a dialog is rejected (QDialog::Rejected is 0).
    int execDialog(QDialog* dialog) override
    {
        auto answer = take(dialogAnswers, std::function<int(QDialog*)>());
        return answer ? answer(dialog) : 0;
    }
    bool getColor(QColor* colour, const QString& title) override
    {
        colorTitles.push_back(title);
        auto answer = take(colorAnswers, std::function<bool(QColor*)>());
        return answer && answer(colour);
    }

    std::vector<Message> messages;
    std::deque<bool> yesNoAnswers;
    std::deque<QString> fileAnswers;   // open, save and folder dialogs, in order
    std::vector<FileRequest> fileRequests;   // every file and folder dialog asked, in order
    std::deque<Button> buttonAnswers;
    std::vector<ButtonRequest> buttonRequests;   // every box with chosen buttons, in order
    // Each answer may fill in or inspect the dialog and gives its result code.
    std::deque<std::function<int(QDialog*)>> dialogAnswers;
    // Each answer sets the colour and says whether the user picked one.
    std::deque<std::function<bool(QColor*)>> colorAnswers;
    std::vector<QString> colorTitles;

private:
    QString answerFile(FileRequest request)
    {
        fileRequests.push_back(std::move(request));
        return take(fileAnswers, QString());
    }

    template <typename T>
    static T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};
