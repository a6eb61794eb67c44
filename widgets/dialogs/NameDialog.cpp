/*
 * Asks for a plain name in a parentless, application-modal dialog run through the installed
 * interface, then schedules the dialog's deletion and returns the accepted text.
 */
#include "widgets/dialogs/NameDialog.h"

#include "model/settings/UserInterface.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

std::optional<QString> AskPlainName(const QString& title, const QString& label, const QString& initial)
{
    auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFixedSize(250, 80);
    PlaceWithText<QLabel>(dialog, label, {10, 10, 100, 20});
    auto* edit = PlaceWithText<QLineEdit>(dialog, initial, {120, 10, 120, 20}, QStringLiteral("nameEdit"));
    edit->setAlignment(Qt::AlignCenter);
    // The validator belongs to the edit; an empty field is only an intermediate state, so Ok still
    // accepts it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z\\d\\_\\-]+")), edit));
    auto* ok = PlaceWithText<QPushButton>(dialog, QStringLiteral("Ok"), {40, 40, 80, 30});
    auto* cancel = PlaceWithText<QPushButton>(dialog, QStringLiteral("Cancel"), {130, 40, 80, 30});
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const bool accepted = UserInterface::instance().execDialog(dialog) == QDialog::Accepted;
    // Read while the dialog, and the edit it owns, still exist.
    const QString text = edit->text();
    // Scheduled for deletion whatever the answer, before the result is given back.
    dialog->deleteLater();
    if (!accepted)
        return std::nullopt;
    return text;
}
