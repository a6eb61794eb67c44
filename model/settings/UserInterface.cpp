/*
 * Holds the process-wide UserInterface pointer. Until another implementation is installed it
 * points at one that logs each message and answers every question with No, nothing, an empty path
 * or a rejected dialog. The situation file dialogs are built on whatever implementation is
 * installed.
 */
#include "model/settings/UserInterface.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Answers like a user who cancels everything; messages go to the log.
class LoggingUserInterface final : public UserInterface {
public:
    void showMessage(Icon, const QString& title, const QString& text) override
    {
        qWarning().noquote() << title << ":" << text;
    }
    // False is the No answer.
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString getOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString getSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString getExistingDirectory(const QString&, const QString&) override { return {}; }
    Button askButtons(Icon, const QString& title, const QString& text, Buttons) override
    {
        qWarning().noquote() << title << ":" << text;
        return NoButton;
    }
    Button askButtonsInformed(Icon, const QString& title, const QString& text,
                              const QString& informativeText, Buttons) override
    {
        qWarning().noquote() << title << ":" << text << informativeText;
        return NoButton;
    }
    // 0 is the rejected result code, so a caller treats it as a cancelled dialog.
    int execDialog(QDialog*) override { return 0; }   // QDialog::Rejected
    bool getColor(QColor*, const QString&) override { return false; }
};

// Static storage, so instance() works before any install and again after install(nullptr).
LoggingUserInterface loggingDefault;
UserInterface* installed = &loggingDefault;

} // namespace

UserInterface& UserInterface::instance() { return *installed; }

// Falling back to the default keeps the pointer non-null.
void UserInterface::install(UserInterface* ui) { installed = ui ? ui : &loggingDefault; }

namespace {

const QString kSituationFilter = QStringLiteral("*.bin");
const QString kSituationSuffix = QStringLiteral("bin");

} // namespace

QString AskSituationToOpen(const QString& dir)
{
    return UserInterface::instance().getOpenFileName(QStringLiteral("Open Situation"), dir, kSituationFilter);
}

QString AskSituationToSave(const QString& dir)
{
    QString path = UserInterface::instance().getSaveFileName(QStringLiteral("Save Situation"), dir, kSituationFilter);
    // Only an empty suffix is extended: "a" becomes "a.bin" while "a.txt" stays as it is, and a
    // cancelled dialog stays empty.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + kSituationSuffix;
    return path;
}

// absolutePath resolves a relative path against the working folder.
QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
